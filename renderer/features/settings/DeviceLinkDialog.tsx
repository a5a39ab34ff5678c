// The sign-in QR another device scans, renewed while it waits, and the
// approval of the device that scanned it.
import { X } from '@/lib/frameIcons';
import { AlertTriangle } from '@/lib/pageIcons';
import { useCallback, useEffect, useRef, useState } from 'react';
import { QrPicture, QR_SIZE } from '@/components/auth/BridgeParts';
import { ActionButton } from '@/components/kit/Button';
import { useWrite } from '@/components/kit/useWrite';
import ModalDialog from '@/components/ModalDialog';
import { useApi } from '@/lib/api';
import { fill } from '@/lib/i18n';
import { usePageTexts } from '@/lib/pageTexts';
import {
  canApprove,
  decisionFailure,
  errorCode,
  holdOffer,
  minutesAgo,
  offerCheck,
  secondsLeft,
  statusOutcome,
  targetIcon,
  type DeviceLinkOffer,
  type HeldOffer,
  type LinkRequest,
} from '@/features/settings/settings-devices';
import { showToast } from '@/lib/toast';
import { DEVICE_ICONS } from './deviceIcons';
import texts from './devicesTexts';

const OFFER_PATH = '/api/auth/device-link/offer';
const CHECK_MS = 2000;

export default function DeviceLinkDialog({ onClose, onApproved }: { onClose: () => void; onApproved: () => void }) {
  const { p } = usePageTexts(texts);
  // The offer is the account's: it outlives a business switch, not the session.
  const write = useWrite({ level: 'session' });
  const { run } = write;
  const [held, setHeld] = useState<HeldOffer | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [request, setRequest] = useState<LinkRequest | null>(null);
  const [password, setPassword] = useState('');
  const [now, setNow] = useState(() => Date.now());
  const deciding = write.isBusy('decide');
  const offerId = useRef<string | null>(null);
  const used = useRef(false);
  const closed = useRef(false);

  const dropOffer = useCallback(
    (id: string) => void run({ row: `drop:${id}`, work: (kit) => kit.send('delete', `${OFFER_PATH}/${encodeURIComponent(id)}`) }),
    [run],
  );

  const newOffer = useCallback(() => {
    setHeld(null);
    setFailure(null);
    setRequest(null);
    setPassword('');
    void run({
      row: 'offer',
      work: async (kit) => {
        const offer = await kit.send<DeviceLinkOffer>('post', OFFER_PATH, {});
        // The dialog closed while the offer was being made: nobody will show it.
        if (closed.current) {
          await kit.send('delete', `${OFFER_PATH}/${encodeURIComponent(offer.offerId)}`).catch(() => {});
          return null;
        }
        return offer;
      },
      done: (offer) => {
        if (!offer || closed.current) return;
        offerId.current = offer.offerId;
        used.current = false;
        setHeld(holdOffer(offer, Date.now()));
      },
      failed: (error) => setFailure(errorCode(error) === 'device_link_role_blocked' ? p.roleBlocked : p.qrFailed),
    });
  }, [run, p]);

  useEffect(() => {
    closed.current = false;
    newOffer();
    return () => {
      closed.current = true;
      const id = offerId.current;
      offerId.current = null;
      if (id && !used.current) dropOffer(id);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- one offer when the dialog opens; renewals come from the checks below.
  }, []);

  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, []);

  // While nobody has scanned it, the service is asked about the offer every
  // few seconds (only while the window shows: a hidden one asks nothing).
  const waiting = held !== null && request === null && !deciding;
  const status = useApi<unknown>(waiting ? `${OFFER_PATH}/${encodeURIComponent(held.offer.offerId)}` : null, {
    refreshInterval: CHECK_MS,
    dedupingInterval: 0,
    // A failed check asks again on the same clock rather than backing off.
    onErrorRetry: (_error, _key, _config, revalidate, opts) => {
      setTimeout(() => void revalidate(opts), CHECK_MS);
    },
  });
  const answer = status.ok ? status.data : undefined;
  useEffect(() => {
    if (answer === undefined) return;
    const outcome = statusOutcome(answer);
    if (outcome.kind === 'pending') setRequest(outcome.request);
    else if (outcome.kind === 'renew') newOffer();
  }, [answer, newOffer]);

  // An offer whose end passed by this clock is renewed at the first tick the window shows.
  useEffect(() => {
    if (!waiting || document.visibilityState !== 'visible') return;
    if (offerCheck(held, now) === 'renew') newOffer();
  }, [waiting, held, now, newOffer]);

  const decide = (approve: boolean) => {
    const id = offerId.current;
    if (!id) return;
    void run({
      row: 'decide',
      work: (kit) => kit.send('post', `${OFFER_PATH}/${encodeURIComponent(id)}`, { approve, ...(password ? { password } : {}) }),
      done: () => {
        if (approve) {
          used.current = true;
          showToast(p.approved, { tone: 'success' });
          onApproved();
          onClose();
        } else {
          showToast(p.rejected);
          newOffer();
        }
      },
      failed: (error) => {
        const kind = decisionFailure(errorCode(error));
        if (kind === 'wrong-password') {
          showToast(p.wrongPassword, { tone: 'error' });
        } else {
          showToast(kind === 'role-blocked' ? p.roleBlocked : p.failed, { tone: 'error' });
          newOffer();
        }
      },
    });
  };

  const ago = request ? minutesAgo(request.requestedAt, now) : null;
  const left = held ? secondsLeft(held, now) : null;
  const RequestIcon = DEVICE_ICONS[targetIcon(request?.target)];

  return (
    <ModalDialog open onClose={onClose} closeOnBackdrop={false} title={p.linkTitle} testId="device-link-dialog">
      <div className="flex flex-col gap-3">
        <div className="flex items-center justify-between">
          <h2 className="text-lg font-semibold">{p.linkTitle}</h2>
          <button type="button" className="btn-ghost !h-8 !px-2" aria-label={p.close} onClick={onClose}>
            <X className="h-4 w-4" aria-hidden />
          </button>
        </div>
        {failure ? (
          <div className="flex flex-col items-center gap-3 py-4 text-center" data-testid="device-link-error">
            <p className="text-sm text-destructive">{failure}</p>
            <ActionButton onClick={newOffer}>{p.retry}</ActionButton>
          </div>
        ) : request ? (
          <div role="alert" className="flex flex-col gap-2" data-testid="device-link-request">
            <div className="flex items-center gap-3">
              <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-full bg-muted">
                <RequestIcon className="h-5 w-5" aria-hidden />
              </span>
              <div className="min-w-0">
                <p className="font-semibold break-words">{fill(p.wantsIn, { 0: request.displayName ?? '' })}</p>
                {request.appVersion && <p className="text-xs text-muted-foreground">{request.appVersion}</p>}
              </div>
            </div>
            {request.reportedLabel && (
              <p className="text-sm break-words">
                {p.reportedName}: {request.reportedLabel}
              </p>
            )}
            {request.requesterLocation && (
              <p className="text-sm">{p.requesterLocation({ place: request.requesterLocation })}</p>
            )}
            {ago !== null && <p className="text-xs text-muted-foreground">{p.requestedAgo({ minutes: ago })}</p>}
            <p className="flex gap-2 text-sm font-medium text-destructive">
              <AlertTriangle className="mt-0.5 h-4 w-4 shrink-0" aria-hidden />
              {p.approveWarning}
            </p>
            <p className="text-sm text-muted-foreground">{p.approveHint}</p>
            {request.passwordRequired && (
              <label className="flex flex-col gap-1 text-sm">
                <span className="font-medium">{p.password}</span>
                <input
                  className="input"
                  type="password"
                  maxLength={200}
                  autoComplete="current-password"
                  value={password}
                  onChange={(e) => setPassword(e.target.value)}
                />
              </label>
            )}
            {request.countryMismatch && <p className="text-sm text-destructive">{p.countryMismatch}</p>}
            <div className="flex justify-end gap-2">
              <ActionButton disabled={deciding} onClick={() => void decide(false)}>
                {p.reject}
              </ActionButton>
              <ActionButton variant="primary" busy={deciding} disabled={!canApprove(request, password, deciding)} onClick={() => void decide(true)}>
                {p.approve}
              </ActionButton>
            </div>
          </div>
        ) : (
          <div className="flex flex-col gap-3">
            <QrPicture value={held?.offer.qrUrl ?? null} size={QR_SIZE} label={p.showQr} />
            <p className="text-sm">{p.showQrDesc}</p>
            <p className="text-sm font-medium text-destructive">{p.qrWarning}</p>
            <p className="text-xs text-muted-foreground" aria-live="polite">
              {p.waiting}
              {left !== null && ` · ${fill(p.renewsIn, { 0: left })}`}
            </p>
          </div>
        )}
      </div>
    </ModalDialog>
  );
}
