import { useEffect, useRef, useState } from 'react';
import { CodeForm, QR_PANEL_SIZE, QrPicture } from './BridgeParts';
import { apiErrorMessage } from '@/lib/api';
import {
  browserSignInUrl,
  confirmBridgeCode,
  endBridgeWait,
  initBridge,
  waitForBridge,
  type Bridge,
} from '@/lib/bridge-signin';
import { openExternal } from '@/lib/navigation';
import { useStore } from '@/lib/store';
import { useTexts } from '@/lib/texts';

type Stage = 'idle' | 'waiting' | 'code';

/** "Google ile Giriş Yap": sign-in in the system browser, completed through a bridge. */
export default function BrowserSignIn({ disabled, children }: { disabled: boolean; children?: React.ReactNode }) {
  const { t } = useTexts();
  const [stage, setStage] = useState<Stage>('idle');
  const [bridge, setBridge] = useState<Bridge | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [attemptsLeft, setAttemptsLeft] = useState<number | null>(null);
  const own = useRef(false);

  useEffect(
    () => () => {
      if (own.current) endBridgeWait('cancel');
    },
    [],
  );

  const apiBase = () => useStore.getState().apiBaseUrl;

  async function start() {
    setError('');
    setBusy(true);
    let next: Bridge;
    try {
      next = await initBridge();
    } catch (err) {
      setError(apiErrorMessage(err, t.qrSignIn.browserFailed));
      setBusy(false);
      return;
    }
    setBusy(false);
    setBridge(next);
    setAttemptsLeft(null);
    setStage('waiting');
    own.current = true;
    waitForBridge({
      bridgeId: next.bridgeId,
      pollSecret: next.pollSecret,
      apiBase: apiBase(),
      onSuccess: (s) => useStore.getState().login(s.user, s.token, s.refreshToken),
      onEnd: (outcome) => {
        own.current = false;
        if (outcome === 'timeout' || outcome === 'rejected') setError(t.qrSignIn.browserFailed);
        setStage('idle');
        setBridge(null);
      },
      onError: (e) => setError(e === 'updateRequired' ? t.qrSignIn.updateRequired : t.loginPage.refusedRole),
      onAwaitingCode: () => setStage('code'),
    });
    void openExternal(browserSignInUrl(apiBase(), next.bridgeId));
  }

  async function confirm(code: string) {
    if (!bridge) return;
    setBusy(true);
    const result = await confirmBridgeCode(apiBase(), bridge.bridgeId, bridge.pollSecret, code);
    setBusy(false);
    if (result.kind === 'wrong') {
      setAttemptsLeft(result.attemptsLeft);
    } else if (result.kind === 'tooMany' || result.kind === 'expired') {
      endBridgeWait('cancel');
      setError(result.kind === 'tooMany' ? t.qrSignIn.tooMany : t.qrSignIn.browserFailed);
    }
  }

  const errorLine = error ? (
    <p role="alert" className="rounded-md bg-destructive/10 px-3 py-2 text-sm text-destructive" data-testid="bridge-error">
      {error}
    </p>
  ) : null;

  if (stage !== 'idle') {
    return (
      <div className="space-y-3 rounded-md border border-border p-4 text-center" data-testid="browser-wait">
        {errorLine}
        {stage === 'code' ? (
          <CodeForm onSubmit={(c) => void confirm(c)} attemptsLeft={attemptsLeft} busy={busy} />
        ) : (
          <>
            <QrPicture value={bridge?.qrUrl ?? null} size={QR_PANEL_SIZE} label={t.qrSignIn.phoneButton} />
            <p className="text-xs text-muted-foreground">{t.activeDevices.loginWithPhoneDesc}</p>
          </>
        )}
        <p className="text-sm">{t.qrSignIn.browserWaiting}</p>
        <button type="button" className="btn-secondary w-full" onClick={() => endBridgeWait('cancel')}>
          {t.ui.cancel}
        </button>
      </div>
    );
  }

  return (
    <div className="space-y-2" data-slot="browser-sign-in">
      {errorLine}
      <button
        type="button"
        className="btn-secondary w-full"
        disabled={disabled || busy}
        aria-busy={busy || undefined}
        onClick={() => void start()}
      >
        {t.loginPage.google}
      </button>
      <p className="text-xs text-muted-foreground">{t.loginPage.googleHint}</p>
      {/* The QR sign-ins wait on a bridge too: none opens while this one is being asked for. */}
      <fieldset disabled={busy} className="contents">
        {children}
      </fieldset>
    </div>
  );
}
