import { useEffect, useRef, useState } from 'react';
import { loadCodeReader, type CodeReader } from '@/lib/codeReader';
import { Spinner } from './BridgeParts';
import ModalDialog from '@/components/ModalDialog';
import { endBridgeWait, parseDeviceLink, redeemDeviceLink, waitForBridge } from '@/lib/bridge-signin';
import { useStore } from '@/lib/store';
import { useTexts } from '@/lib/texts';

export const READER_ID = 'movark-login-qr-reader';
const START_DELAY_MS = 200;
const BACK_CAMERA = /back|rear|arka|environment/i;
const PERMISSION_ERROR = /permission|denied|notallowed/i;

type Stage = 'scanning' | 'redeeming' | 'waiting' | 'signingIn' | 'ended';

/** Which camera failure the user is told about. */
export function cameraErrorKind(err: unknown): 'denied' | 'none' {
  const e = err as { name?: unknown; message?: unknown } | null;
  const name = typeof e?.name === 'string' ? e.name : '';
  const message = typeof e?.message === 'string' ? e.message : typeof err === 'string' ? err : '';
  return name === 'NotAllowedError' || PERMISSION_ERROR.test(message) ? 'denied' : 'none';
}

/** "QR okutarak giriş yap": this computer's camera scans another device's sign-in offer. */
export default function CameraQrDialog({ open, onClose }: { open: boolean; onClose(): void }) {
  const { t } = useTexts();
  const [stage, setStage] = useState<Stage>('scanning');
  const [error, setError] = useState('');
  const [attempt, setAttempt] = useState(0);
  const scanner = useRef<CodeReader | null>(null);
  const handling = useRef(false);
  const own = useRef(false);
  const live = useRef(0);

  const stopScanner = async () => {
    const s = scanner.current;
    scanner.current = null;
    if (s?.isScanning) await s.stop().catch(() => {});
  };
  const endOwnWait = () => {
    if (own.current) endBridgeWait('cancel');
  };

  useEffect(() => {
    if (!open) return;
    const mine = ++live.current;
    const current = () => live.current === mine;
    handling.current = false;
    setStage('scanning');
    setError('');

    const startScanner = async () => {
      await stopScanner();
      if (!current()) return;
      try {
        const Reader = await loadCodeReader();
        const cameras = await Reader.getCameras();
        if (!current()) return;
        if (!cameras.length) {
          setError(t.qrSignIn.noCamera);
          setStage('ended');
          return;
        }
        const camera = cameras.find((c) => BACK_CAMERA.test(c.label)) ?? cameras[cameras.length - 1];
        const reader = new Reader(READER_ID, { verbose: false });
        scanner.current = reader;
        await reader.start(
          camera.id,
          { fps: 10, qrbox: { width: 220, height: 220 }, aspectRatio: 1 },
          (text) => void onText(text),
          () => {},
        );
        if (!current()) await stopScanner();
      } catch (err) {
        if (!current()) return;
        setError(cameraErrorKind(err) === 'denied' ? t.qrSignIn.cameraDenied : t.qrSignIn.noCamera);
        setStage('ended');
      }
    };

    const fail = (text: string) => {
      setError(text);
      setStage('ended');
    };

    const onText = async (text: string) => {
      if (handling.current || !current()) return;
      const link = parseDeviceLink(text);
      if (link.kind !== 'offer') {
        setError(t.qrSignIn.notLoginCode);
        return;
      }
      handling.current = true;
      setError('');
      await stopScanner();
      setStage('redeeming');
      let bridge;
      try {
        bridge = await redeemDeviceLink(link.token);
      } catch {
        if (!current()) return;
        handling.current = false;
        setError(t.qrSignIn.codeExpired);
        setStage('scanning');
        void startScanner();
        return;
      }
      if (!current()) return;
      setStage('waiting');
      own.current = true;
      waitForBridge({
        bridgeId: bridge.bridgeId,
        pollSecret: bridge.pollSecret,
        apiBase: useStore.getState().apiBaseUrl,
        onSuccess: (s) => {
          setStage('signingIn');
          useStore.getState().login(s.user, s.token, s.refreshToken);
        },
        onEnd: (outcome) => {
          own.current = false;
          if (outcome === 'rejected') fail(t.qrSignIn.rejected);
          if (outcome === 'timeout') fail(t.qrSignIn.codeExpired);
        },
        onError: (e) => fail(e === 'updateRequired' ? t.qrSignIn.updateRequired : t.loginPage.refusedRole),
      });
    };

    const timer = setTimeout(() => void startScanner(), START_DELAY_MS);
    return () => {
      clearTimeout(timer);
      live.current += 1;
      void stopScanner();
      endOwnWait();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- one run per opening and per "Yeniden dene".
  }, [open, attempt]);

  const busyText =
    stage === 'redeeming' || stage === 'waiting' ? t.qrSignIn.waitingApproval : stage === 'signingIn' ? t.qrSignIn.signingIn : null;

  return (
    <ModalDialog open={open} onClose={onClose} title={t.qrSignIn.cameraButton} testId="camera-qr-dialog" scoped={false}>
      <h2 className="mb-3 text-lg font-semibold">{t.qrSignIn.cameraButton}</h2>
      <div className="space-y-3 text-center">
        <div id={READER_ID} className={`mx-auto w-full max-w-xs overflow-hidden rounded-md ${busyText || stage === 'ended' ? 'hidden' : ''}`} />
        {busyText && (
          <p className="flex items-center justify-center gap-2 text-sm" aria-live="polite">
            <Spinner />
            {busyText}
          </p>
        )}
        {!busyText && <p className="text-sm text-muted-foreground">{t.activeDevices.loginWithQrDesc}</p>}
        {error && (
          <p role="alert" className="text-sm text-destructive" data-testid="camera-error">
            {error}
          </p>
        )}
        {stage === 'ended' && (
          <button type="button" className="btn-primary" onClick={() => setAttempt((n) => n + 1)}>
            {t.qrSignIn.retry}
          </button>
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
