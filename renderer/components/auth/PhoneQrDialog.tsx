import { useEffect, useRef, useState } from 'react';
import { CodeForm, QR_SIZE, QrPicture, Spinner } from './BridgeParts';
import ModalDialog from '@/components/ModalDialog';
import {
  bridgeRestartDelay,
  confirmBridgeCode,
  endBridgeWait,
  initBridge,
  waitForBridge,
  type Bridge,
} from '@/lib/bridge-signin';
import { useStore } from '@/lib/store';
import { useTexts } from '@/lib/texts';

type State =
  | 'idle'
  | 'waiting'
  | 'code'
  | 'signingIn'
  | 'expired'
  | 'rejected'
  | 'vendorOnly'
  | 'updateRequired'
  | 'tooMany'
  | 'error';

/** "QR ile giriş": a signed-in phone scans the code this computer shows. */
export default function PhoneQrDialog({ open, onClose }: { open: boolean; onClose(): void }) {
  const { t } = useTexts();
  const [state, setState] = useState<State>('idle');
  const [bridge, setBridge] = useState<Bridge | null>(null);
  const [attemptsLeft, setAttemptsLeft] = useState<number | null>(null);
  const [busy, setBusy] = useState(false);
  const lastStart = useRef<number | null>(null);
  const run = useRef(0);

  // Idle and expired request a new bridge without a click, but never sooner
  // than a poll interval after the previous one began: a broken service
  // answering every poll with 410 must not be hammered.
  useEffect(() => {
    if (!open || (state !== 'idle' && state !== 'expired')) return;
    const mine = ++run.current;
    const timer = setTimeout(() => void start(mine), bridgeRestartDelay(lastStart.current, Date.now()));
    return () => clearTimeout(timer);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- start reads only refs and setters.
  }, [open, state]);

  useEffect(() => {
    if (open) return;
    // Every opening starts afresh.
    run.current += 1;
    endOwnWait();
    setState('idle');
    setBridge(null);
  }, [open]);

  const own = useRef(false);
  function endOwnWait() {
    if (own.current) endBridgeWait('cancel');
  }

  async function start(mine: number) {
    lastStart.current = Date.now();
    endOwnWait();
    setBridge(null);
    setAttemptsLeft(null);
    setState('waiting');
    let next: Bridge;
    try {
      next = await initBridge();
    } catch {
      if (run.current === mine) setState('error');
      return;
    }
    if (run.current !== mine) return;
    setBridge(next);
    own.current = true;
    waitForBridge({
      bridgeId: next.bridgeId,
      pollSecret: next.pollSecret,
      apiBase: useStore.getState().apiBaseUrl,
      onSuccess: (s) => {
        setState('signingIn');
        useStore.getState().login(s.user, s.token, s.refreshToken);
      },
      onEnd: (outcome) => {
        own.current = false;
        if (outcome === 'rejected') setState('rejected');
        if (outcome === 'timeout') setState('expired');
        // Another sign-in took the page's one wait: nothing polls for this code any more.
        if (outcome === 'cancel' && run.current === mine) setState((s) => (s === 'waiting' || s === 'code' ? 'error' : s));
      },
      onError: (e) => setState(e),
      onAwaitingCode: () => setState((s) => (s === 'waiting' ? 'code' : s)),
    });
  }

  async function confirm(code: string) {
    if (!bridge) return;
    setBusy(true);
    const result = await confirmBridgeCode(useStore.getState().apiBaseUrl, bridge.bridgeId, bridge.pollSecret, code);
    setBusy(false);
    if (result.kind === 'wrong') setAttemptsLeft(result.attemptsLeft);
    if (result.kind === 'tooMany' || result.kind === 'expired') {
      endOwnWait();
      setState(result.kind);
    }
  }

  const errors: Partial<Record<State, string>> = {
    rejected: t.qrSignIn.rejected,
    vendorOnly: t.loginPage.refusedRole,
    updateRequired: t.qrSignIn.updateRequired,
    tooMany: t.qrSignIn.tooMany,
    error: t.qrSignIn.qrFailed,
  };
  const errorText = errors[state];

  return (
    <ModalDialog open={open} onClose={onClose} title={t.qrSignIn.phoneButton} testId="phone-qr-dialog" scoped={false}>
      <h2 className="mb-3 text-lg font-semibold">{t.qrSignIn.phoneButton}</h2>
      <div className="space-y-3 text-center">
        {errorText ? (
          <>
            <p role="alert" className="text-sm text-destructive">
              {errorText}
            </p>
            <button type="button" className="btn-primary" onClick={() => setState('idle')}>
              {t.qrSignIn.retry}
            </button>
          </>
        ) : state === 'code' ? (
          <CodeForm onSubmit={(c) => void confirm(c)} attemptsLeft={attemptsLeft} busy={busy} />
        ) : (
          <>
            <QrPicture value={bridge?.qrUrl ?? null} size={QR_SIZE} label={t.qrSignIn.phoneButton} />
            <p className="text-sm text-muted-foreground">{t.activeDevices.loginWithPhoneDesc}</p>
            <p className="flex items-center justify-center gap-2 text-sm" aria-live="polite">
              {state === 'signingIn' && <Spinner />}
              {state === 'signingIn' ? t.qrSignIn.signingIn : t.qrSignIn.waitingScan}
            </p>
          </>
        )}
      </div>
      <div className="mt-4 flex justify-end">
        <button type="button" className="btn-secondary" onClick={onClose}>
          {t.ui.close}
        </button>
      </div>
    </ModalDialog>
  );
}
