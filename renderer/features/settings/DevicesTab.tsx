// The account's signed-in devices: the list, one device's details, signing
// devices out, and showing a sign-in QR that another device scans.
import { RefreshCw } from '@/lib/frameIcons';
import { useEffect, useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { confirmDialog } from '@/components/kit/confirmDialog';
import { ReadState } from '@/components/kit/ReadGate';
import { useWrite } from '@/components/kit/useWrite';
import ModalDialog from '@/components/ModalDialog';
import { useApi } from '@/lib/api';
import { formatDateTime, formatRelative } from '@/lib/dates';
import { fill } from '@/lib/i18n';
import { usePageTexts } from '@/lib/pageTexts';
import { onSessionNew } from '@/lib/realtime';
import {
  deviceLocation,
  deviceName,
  errorCode,
  hasOtherDevices,
  isActiveNow,
  kindIcon,
  kindName,
  type DeviceEntry,
} from '@/features/settings/settings-devices';
import { useStore } from '@/lib/store';
import { showToast } from '@/lib/toast';
import { DEVICE_ICONS } from './deviceIcons';
import DeviceLinkDialog from './DeviceLinkDialog';
import texts from './devicesTexts';
import { countText } from '@/lib/plural';

export const SESSIONS_PATH = '/api/auth/sessions';
/** The row of signing out every other device. */
const OTHERS = 'others';

export default function DevicesTab() {
  const { p, t, language } = usePageTexts(texts);
  const names = t.activeDevices;
  const read = useApi<{ sessions?: DeviceEntry[] }>(SESSIONS_PATH);
  // The devices are the account's: a sign-out answered after a business switch still counts.
  const write = useWrite({ needs: [read], level: 'session' });
  const [open, setOpen] = useState<DeviceEntry | null>(null);
  const [linking, setLinking] = useState(false);
  const reload = read.mutate;

  useEffect(() => {
    const onFocus = () => void reload();
    window.addEventListener('focus', onFocus);
    const off = onSessionNew(() => void reload());
    return () => {
      window.removeEventListener('focus', onFocus);
      off();
    };
  }, [reload]);

  const lastActive = (e: DeviceEntry) =>
    isActiveNow(e) ? p.activeNow : fill(p.lastActive, { 0: formatRelative(e.lastActiveAt ?? '', language) });

  const signOut = async (entry: DeviceEntry) => {
    setOpen(null);
    const yes = await confirmDialog({
      title: fill(p.confirmOneTitle, { 0: deviceName(entry, names) }),
      description: entry.current ? p.confirmOneCurrent : p.confirmOneOther,
      confirmText: p.confirmYes,
      cancelText: p.confirmNo,
      destructive: true,
    });
    if (!yes) return;
    await write.run({
      row: entry.id,
      work: (kit) => kit.send('delete', `${SESSIONS_PATH}/${encodeURIComponent(entry.id)}`),
      done: () => {
        if (entry.current) {
          useStore.getState().logout();
          return;
        }
        showToast(p.signedOut, { tone: 'success' });
        // Only this device leaves the list: another one being signed out stays until its own answer.
        void reload((list) => list && { ...list, sessions: list.sessions?.filter((s) => s.id !== entry.id) }, { revalidate: false });
      },
      failed: () => showToast(p.failed, { tone: 'error' }),
    });
  };

  const signOutOthers = async () => {
    const yes = await confirmDialog({
      title: p.confirmOthersTitle,
      description: p.confirmOthersText,
      confirmText: p.confirmYes,
      cancelText: p.confirmNo,
      destructive: true,
    });
    if (!yes) return;
    await write.run({
      row: OTHERS,
      work: (kit) => kit.send<{ ended?: number }>('post', `${SESSIONS_PATH}/revoke-others`, {}),
      done: (data) => {
        showToast(countText(language, typeof data?.ended === 'number' ? data.ended : 0, { one: p.othersEndedOne, other: p.othersEnded }), { tone: 'success' });
        void reload();
      },
      failed: (error) => showToast(errorCode(error) === 'SESSION_REQUIRED' ? p.sessionRequired : p.failed, { tone: 'error' }),
    });
  };

  return (
    <div className="flex flex-col gap-4" data-testid="devices-tab">
      <section className="card flex flex-col gap-3 p-4">
        <div className="flex items-start justify-between gap-3">
          <div>
            <h2 className="text-lg font-semibold">{p.title}</h2>
            <p className="text-sm text-muted-foreground">{p.intro}</p>
          </div>
          <button type="button" className="btn-ghost !h-8 shrink-0 gap-1.5 !px-2" onClick={() => void reload()}>
            <RefreshCw className={`h-4 w-4 ${read.isValidating ? 'animate-spin' : ''}`} aria-hidden />
            {p.refresh}
          </button>
        </div>
        <ReadState read={read} loadingText={p.loading} failedText={p.loadFailed}>
          {(answer) => {
            const entries = Array.isArray(answer.sessions) ? answer.sessions : [];
            // Every device is busy while everything but this device is being signed out.
            const busy = (id: string) => write.isBusy(id) || write.isBusy(OTHERS);
            return (
              <>
                <ul className="flex flex-col divide-y divide-border" data-testid="device-list">
                  {entries.map((e) => {
                    const Icon = DEVICE_ICONS[kindIcon(e.clientKind)];
                    return (
                      <li key={e.id}>
                        <button
                          type="button"
                          className="flex w-full items-center gap-3 rounded-md px-2 py-2.5 text-left hover:bg-muted disabled:opacity-60"
                          data-device={e.id}
                          disabled={busy(e.id)}
                          aria-busy={busy(e.id) || undefined}
                          onClick={() => setOpen(e)}
                        >
                          <span className="relative flex h-9 w-9 shrink-0 items-center justify-center rounded-full bg-muted">
                            <Icon className="h-4 w-4" aria-hidden />
                            {isActiveNow(e) && <span className="absolute right-0 top-0 h-2.5 w-2.5 rounded-full border-2 border-card bg-green-500" aria-hidden />}
                          </span>
                          <span className="min-w-0 flex-1">
                            <span className="flex items-center gap-2">
                              <span className="truncate font-medium">{deviceName(e, names)}</span>
                              {e.current && <span className="shrink-0 rounded-full bg-primary/10 px-2 py-0.5 text-xs text-primary">{p.thisDevice}</span>}
                            </span>
                            <span className="block truncate text-xs text-muted-foreground">
                              {kindName(e.clientKind, names)}
                              {e.appVersion ? ` · ${e.appVersion}` : ''}
                              {e.deviceLabel ? ` · ${p.reportedName}: ${e.deviceLabel}` : ''}
                              {` · ${lastActive(e)}`}
                            </span>
                          </span>
                        </button>
                      </li>
                    );
                  })}
                  {!hasOtherDevices(entries) && <li className="px-2 py-2.5 text-sm text-muted-foreground">{p.noOthers}</li>}
                </ul>
                {hasOtherDevices(entries) && (
                  <div>
                    <ActionButton variant="danger" small busy={write.isBusy(OTHERS)} disabled={write.anyBusy} onClick={() => void signOutOthers()}>
                      {p.signOutOthers}
                    </ActionButton>
                  </div>
                )}
              </>
            );
          }}
        </ReadState>
      </section>

      <section className="card flex items-center justify-between gap-3 p-4">
        <div>
          <h2 className="text-lg font-semibold">{p.linkTitle}</h2>
          <p className="text-sm text-muted-foreground">{p.linkIntro}</p>
        </div>
        <ActionButton variant="primary" onClick={() => setLinking(true)}>
          {p.showQr}
        </ActionButton>
      </section>

      <ModalDialog open={open !== null} onClose={() => setOpen(null)} testId="device-details">
        {open && (
          <div className="flex flex-col gap-3">
            <h2 className="text-lg font-semibold break-words">{deviceName(open, names)}</h2>
            <p className="text-sm text-muted-foreground">
              {kindName(open.clientKind, names)}
              {open.appVersion ? ` \u00b7 ${p.version} ${open.appVersion}` : ''}
            </p>
            {open.deviceLabel && (
              <p className="text-sm break-words">
                {p.reportedName}: {open.deviceLabel}
              </p>
            )}
            <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 text-sm">
              <dt className="text-muted-foreground">{p.connected}</dt>
              <dd>{formatDateTime(open.createdAt ?? '', 'd MMMM yyyy HH:mm', language)}</dd>
              <dt className="text-muted-foreground">{p.activity}</dt>
              <dd>{isActiveNow(open) ? p.activeNow : formatRelative(open.lastActiveAt ?? '', language)}</dd>
              {deviceLocation(open) && (
                <>
                  <dt className="text-muted-foreground">{p.location}</dt>
                  <dd>{deviceLocation(open)}</dd>
                </>
              )}
              {open.ipPrefix && (
                <>
                  <dt className="text-muted-foreground">{p.ip}</dt>
                  <dd className="font-mono">{open.ipPrefix}</dd>
                </>
              )}
            </dl>
            <div className="flex justify-end">
              <ActionButton variant="danger" disabled={write.isBusy(open.id) || write.isBusy(OTHERS) || !write.ready} onClick={() => void signOut(open)}>
                {p.signOut}
              </ActionButton>
            </div>
          </div>
        )}
      </ModalDialog>

      {linking && <DeviceLinkDialog onClose={() => setLinking(false)} onApproved={() => setTimeout(() => void reload(), 3000)} />}
    </div>
  );
}
