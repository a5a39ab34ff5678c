// The rooms page: the hotel's room catalogue and its booking settings.
import { writeListChange } from '@/lib/listWrite';
import { Plus } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { confirmDialog } from '@/components/kit/confirmDialog';
import { FilterTabs } from '@/components/kit/Filters';
import { EmptyState, LoadError, LoadingPlaceholder, NoBusiness, PageBody, ResultNotice } from '@/components/kit/PageFrame';
import { useUnsavedSource } from '@/components/kit/useDirtyForm';
import { ApiFetchError, apiClient, fetchJson, loadErrorText, useApiUnchecked } from '@/lib/api';
import { usePageTexts } from '@/lib/pageTexts';
import {
  applyRoomChange,
  emptyRoomForm,
  resourcesOf,
  roomEntry,
  roomForm,
  roomOf,
  settingsBody,
  settingsDirty,
  settingsForm,
  type RoomChange,
  type RoomForm,
  type SettingsForm,
} from '@/features/rooms/rooms';
import { useStore } from '@/lib/store';
import HotelSettings from './HotelSettings';
import RoomCard from './RoomCard';
import RoomDialog from './RoomDialog';
import texts from './texts';

export const MESSAGE_MS = 3_000;

type Tab = 'catalogue' | 'settings';
interface Message {
  ok: boolean;
  text: string;
}

/** The text of a catalogue write that failed: the service's message, else its error, else the fallback. */
function writeFailure(error: unknown, noAnswer: string, fallback: string): string {
  const response = (error as { response?: { data?: { message?: unknown; error?: unknown } } }).response;
  if (!response) return noAnswer;
  const { message, error: code } = response.data ?? {};
  if (typeof message === 'string' && message.trim() !== '') return message;
  if (typeof code === 'string' && code.trim() !== '') return code;
  return fallback;
}

export default function RoomsPage() {
  const { p, t } = usePageTexts(texts);
  const businessId = useStore((s) => s.businessId);
  const q = businessId ? encodeURIComponent(businessId) : '';
  const roomsKey = businessId ? `/api/vendor/resources?businessId=${q}` : null;
  const settingsKey = businessId ? `/api/vendor/hotel-reservation-settings?businessId=${q}` : null;
  const roomsRead = useApiUnchecked<unknown>(roomsKey);
  const settingsRead = useApiUnchecked<unknown>(settingsKey);

  const [tab, setTab] = useState<Tab>('catalogue');
  const [message, setMessage] = useState<Message | null>(null);
  const messageTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const [dialog, setDialog] = useState<{ form: RoomForm; editedId: string | null } | null>(null);
  const [dialogError, setDialogError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [settings, setSettings] = useState<SettingsForm | null>(null);
  const [filledFor, setFilledFor] = useState<string | null>(null);
  const [savingSettings, setSavingSettings] = useState(false);

  const show = (next: Message) => {
    setMessage(next);
    if (messageTimer.current) clearTimeout(messageTimer.current);
    messageTimer.current = setTimeout(() => setMessage(null), MESSAGE_MS);
  };
  useEffect(() => () => {
    if (messageTimer.current) clearTimeout(messageTimer.current);
  }, []);

  // The settings form is filled once per business, not on every background read.
  useEffect(() => {
    if (businessId && settingsRead.data !== undefined && filledFor !== businessId) {
      setSettings(settingsForm(settingsRead.data));
      setFilledFor(businessId);
    }
  }, [businessId, settingsRead.data, filledFor]);

  const stored = settingsRead.data !== undefined ? settingsForm(settingsRead.data) : null;
  const dirty = settings !== null && stored !== null && filledFor === businessId && settingsDirty(settings, stored);

  const saveSettings = async (): Promise<boolean> => {
    if (!settingsKey || !settings) return false;
    // The field names what it cannot read; nothing is sent in its place.
    const body = settingsBody(settings);
    if (!body) return false;
    setSavingSettings(true);
    try {
      await apiClient.patch(settingsKey, body);
      // The form refills from the values read back; an older cached copy
      // would be written over the saved ones by the next save.
      setSettings(null);
      setFilledFor(null);
      void settingsRead.mutate(undefined);
      show({ ok: true, text: p.settingsSaved });
      return true;
    } catch {
      show({ ok: false, text: p.settingsFailed });
      return false;
    } finally {
      setSavingSettings(false);
    }
  };
  const revertSettings = () => {
    if (settingsRead.data !== undefined) setSettings(settingsForm(settingsRead.data));
  };
  useUnsavedSource(dirty, saveSettings, revertSettings, 'rooms-hotel');

  /** Writes one room's change over the list as the service has it now. */
  const writeCatalogue = async (change: RoomChange): Promise<boolean> => {
    if (!roomsKey) return false;
    setSaving(true);
    try {
      await writeListChange({
        read: async () => resourcesOf(await fetchJson<unknown>(roomsKey)),
        change: (fresh) => applyRoomChange(fresh, change),
        write: (resources) => apiClient.put(roomsKey, { resources }),
      });
      void roomsRead.mutate();
      show({ ok: true, text: p.catalogueSaved });
      return true;
    } catch (error) {
      // The read before the write failed: nothing was written.
      const text =
        error instanceof ApiFetchError ? (error.serverMessage ?? p.catalogueFailed) : writeFailure(error, p.catalogueFailed, p.writeFailed);
      show({ ok: false, text });
      setDialogError(text);
      return false;
    } finally {
      setSaving(false);
    }
  };

  const saveRoom = async () => {
    if (!dialog) return;
    if (dialog.form.name.trim() === '') {
      setDialogError(p.nameRequired);
      return;
    }
    // The price field names what it cannot read.
    const entry = roomEntry(dialog.form, dialog.editedId);
    if (!entry) return;
    setDialogError(null);
    const ok = await writeCatalogue({ kind: 'save', id: dialog.editedId, entry });
    if (ok) setDialog(null);
  };

  const deleteRoom = async (id: string) => {
    const yes = await confirmDialog({ title: p.deleteTitle, description: p.deleteText, confirmText: p.deleteConfirm, destructive: true });
    if (yes) await writeCatalogue({ kind: 'delete', id });
  };

  if (!businessId) {
    return (
      <PageBody testId="rooms-page">
        <h1 className="text-xl font-semibold">{p.title}</h1>
        <NoBusiness text={p.noBusiness} />
      </PageBody>
    );
  }

  const rooms = resourcesOf(roomsRead.data).map(roomOf);
  const roomsFailed = roomsRead.data === undefined && roomsRead.error !== undefined;
  const settingsError = settingsRead.error && settingsRead.data === undefined ? loadErrorText(settingsRead.error, t.common.connectionLost, t.common.loadFailed) : null;
  const openNew = () => {
    setDialogError(null);
    setDialog({ form: emptyRoomForm(), editedId: null });
  };

  return (
    <PageBody testId="rooms-page">
      <h1 className="text-xl font-semibold">{p.title}</h1>
      {message && <ResultNotice ok={message.ok} text={message.text} testId="rooms-message" />}
      <FilterTabs
        idPrefix="rooms"
        value={tab}
        onChange={(v) => setTab(v as Tab)}
        items={[
          { value: 'catalogue', label: p.tabCatalogue },
          { value: 'settings', label: p.tabSettings },
        ]}
      />
      {tab === 'catalogue' ? (
        <div className="flex flex-col gap-3">
          <div className="flex justify-end">
            <ActionButton icon={Plus} variant="primary" disabled={saving || roomsFailed} onClick={openNew}>
              {p.newRoom}
            </ActionButton>
          </div>
          {roomsRead.data === undefined && !roomsRead.error ? (
            <LoadingPlaceholder />
          ) : roomsFailed ? (
            <LoadError text={loadErrorText(roomsRead.error, t.common.connectionLost, t.common.loadFailed)} onRetry={() => void roomsRead.mutate()} />
          ) : rooms.length === 0 ? (
            <EmptyState text={p.noRooms}>
              <button type="button" className="btn-primary mt-2" disabled={saving} onClick={openNew}>
                {p.newRoom}
              </button>
            </EmptyState>
          ) : (
            <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-3 xl:grid-cols-4" data-testid="room-list">
              {rooms.map((r) => (
                <RoomCard
                  key={r.id}
                  room={r}
                  busy={saving}
                  onEdit={() => {
                    setDialogError(null);
                    setDialog({ form: roomForm(r), editedId: r.id });
                  }}
                  onDelete={() => void deleteRoom(r.id)}
                />
              ))}
            </div>
          )}
        </div>
      ) : (
        <HotelSettings
          form={settings}
          loadError={settingsError}
          onRetry={() => void settingsRead.mutate()}
          saving={savingSettings}
          canSave={!savingSettings && settings !== null && settingsRead.data !== undefined && !settingsError}
          onChange={setSettings}
          onSave={() => void saveSettings()}
        />
      )}
      <RoomDialog
        form={dialog?.form ?? null}
        editing={dialog?.editedId != null}
        saving={saving}
        error={dialogError}
        onChange={(form) => setDialog((d) => (d ? { ...d, form } : d))}
        onClose={() => setDialog(null)}
        onSave={() => void saveRoom()}
      />
    </PageBody>
  );
}
