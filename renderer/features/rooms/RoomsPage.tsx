// The rooms page: the hotel's room catalogue and its booking settings.
// Both are kept whole by the service: every write reads the stored one
// afresh and puts only the user's change on it.
import { Plus } from '@/lib/pageIcons';
import { useEffect, useMemo, useRef, useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { confirmDialog } from '@/components/kit/confirmDialog';
import { FilterTabs } from '@/components/kit/Filters';
import { EmptyState, NoBusiness, PageBody, ResultNotice } from '@/components/kit/PageFrame';
import { ReadState, type GateRead } from '@/components/kit/ReadGate';
import { useDirtyForm } from '@/components/kit/useDirtyForm';
import { useKeptWhileOpen } from '@/components/kit/useKeptWhileOpen';
import { useWrite, type SaveAnswer } from '@/components/kit/useWrite';
import { ApiFetchError, useApi } from '@/lib/api';
import { RoomsAnswer } from '@/lib/resources';
import { ListEntryGone } from '@/lib/listWrite';
import { usePageTexts } from '@/lib/pageTexts';
import {
  applyRoomChange,
  emptyRoomForm,
  resourcesOf,
  roomEntry,
  roomForm,
  HotelSettingsAnswer,
  settingsBody,
  settingsChange,
  settingsDirty,
  settingsForm,
  type Resource,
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

// The catalogue is one list kept whole: one write at a time, so that a
// second write never reads the list before the first one has stored it.
const CATALOGUE = 'catalogue';
const NO_READS: readonly GateRead[] = [];

type Tab = 'catalogue' | 'settings';
interface Message {
  ok: boolean;
  text: string;
}
interface RoomEdit {
  form: RoomForm;
  editedId: string | null;
  /** The room as the dialog opened it: only what the user changes from it is written. */
  loaded: Resource | null;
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
  const { p } = usePageTexts(texts);
  const businessId = useStore((s) => s.businessId);
  const q = businessId ? encodeURIComponent(businessId) : '';
  const roomsKey = businessId ? `/api/vendor/resources?businessId=${q}` : null;
  const settingsKey = businessId ? `/api/vendor/hotel-reservation-settings?businessId=${q}` : null;
  const roomsRead = useApi(roomsKey, { schema: RoomsAnswer });
  const settingsRead = useApi(settingsKey, { schema: HotelSettingsAnswer });
  // A room's edit is built from the room as listed; a new room only from the list read afresh as it is written.
  const catalogue = useWrite({ level: 'business' });
  const settingsWrite = useWrite({ needs: [settingsRead], level: 'business' });

  const [tab, setTab] = useState<Tab>('catalogue');
  const [message, setMessage] = useState<Message | null>(null);
  const messageTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const [dialog, setDialog] = useState<RoomEdit | null>(null);
  const [dialogError, setDialogError] = useState<string | null>(null);

  const show = (next: Message) => {
    setMessage(next);
    if (messageTimer.current) clearTimeout(messageTimer.current);
    messageTimer.current = setTimeout(() => setMessage(null), MESSAGE_MS);
  };
  useEffect(() => () => {
    if (messageTimer.current) clearTimeout(messageTimer.current);
  }, []);

  const storedSettings = settingsRead.status === 'ok' && settingsRead.ok ? settingsRead.data : undefined;
  const readSettings = useMemo(() => (storedSettings === undefined ? null : settingsForm(storedSettings)), [storedSettings]);
  // A failed re-read leaves the form as it was drawn, behind the failure, so a clean form keeps its fields too.
  const loadedSettings = useKeptWhileOpen(readSettings, settingsRead.status === 'ok' || settingsRead.status === 'error');

  // `loaded`: the settings the edit started from, which a read during the edit does not move.
  const saveSettings = async (form: SettingsForm | null, loaded: SettingsForm | null): Promise<SaveAnswer> => {
    if (!settingsKey || !form || !loaded) return false;
    return settingsWrite.run({
      row: 'settings',
      work: async (kit) => {
        const body = settingsChange(await kit.fresh(settingsKey), loaded, form);
        await kit.send('patch', settingsKey, body);
      },
      done: () => {
        void settingsRead.mutate();
        show({ ok: true, text: p.settingsSaved });
      },
      failed: () => show({ ok: false, text: p.settingsFailed }),
    });
  };
  // While clean the form follows each read; while dirty only the fields the user left alone, and what is typed while a save runs stays.
  const settings = useDirtyForm<SettingsForm | null>(
    loadedSettings,
    saveSettings,
    'rooms-hotel',
    (form, base) => (form !== null && base !== null ? settingsDirty(form, base) : form !== base),
    // The field names what it cannot read, shown again when the user is on another tab; nothing is sent in its place.
    {
      check: (form) => {
        if (form !== null && settingsBody(form) !== null) return true;
        setTab('settings');
        return false;
      },
    },
  );

  /** Writes one room's change over the list as the service has it now. */
  const writeCatalogue = async (change: RoomChange, onDone?: () => void) => {
    if (!roomsKey) return;
    await catalogue.run({
      row: CATALOGUE,
      needs: change.kind === 'save' && change.loaded === null ? [] : [roomsRead],
      work: async (kit) => {
        const next = applyRoomChange(resourcesOf(await kit.fresh(roomsKey)), change);
        if (next === null) throw new ListEntryGone();
        await kit.send('put', roomsKey, { resources: next });
      },
      done: () => {
        void roomsRead.mutate();
        show({ ok: true, text: p.catalogueSaved });
        onDone?.();
      },
      failed: (error) => {
        // A failed read before the write wrote nothing.
        const text =
          error instanceof ListEntryGone
            ? p.roomGone
            : error instanceof ApiFetchError
              ? (error.serverMessage ?? p.catalogueFailed)
              : writeFailure(error, p.catalogueFailed, p.writeFailed);
        if (error instanceof ListEntryGone) void roomsRead.mutate();
        show({ ok: false, text });
        setDialogError(text);
      },
    });
  };

  const saveRoom = () => {
    if (!dialog) return;
    if (dialog.form.name.trim() === '') {
      setDialogError(p.nameRequired);
      return;
    }
    // A number field names what it cannot read.
    const entry = roomEntry(dialog.form, dialog.editedId);
    if (!entry) return;
    setDialogError(null);
    void writeCatalogue({ kind: 'save', loaded: dialog.loaded, entry }, () => setDialog(null));
  };

  const deleteRoom = async (id: string) => {
    // The question belongs to this hotel: a business switch answers it no.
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

  const saving = catalogue.isBusy(CATALOGUE);
  const openNew = () => {
    setDialogError(null);
    setDialog({ form: emptyRoomForm(), editedId: null, loaded: null });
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
            <ActionButton icon={Plus} variant="primary" disabled={saving || !catalogue.ready} onClick={openNew}>
              {p.newRoom}
            </ActionButton>
          </div>
          <ReadState read={roomsRead} compact={false}>
            {(data) => {
              const rooms = data;
              if (rooms.length === 0) {
                return (
                  <EmptyState text={p.noRooms}>
                    <button type="button" className="btn-primary mt-2" disabled={saving} onClick={openNew}>
                      {p.newRoom}
                    </button>
                  </EmptyState>
                );
              }
              return (
                <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-3 xl:grid-cols-4" data-testid="room-list">
                  {rooms.map((r) => (
                    <RoomCard
                      key={r.id}
                      room={r}
                      busy={saving}
                      onEdit={() => {
                        const form = roomForm(r);
                        setDialogError(null);
                        setDialog({ form, editedId: r.id, loaded: roomEntry(form, r.id) ?? { id: r.id } });
                      }}
                      onDelete={() => void deleteRoom(r.id)}
                    />
                  ))}
                </div>
              );
            }}
          </ReadState>
        </div>
      ) : (
        <HotelSettings
          form={settings.value}
          read={settingsRead}
          saving={settingsWrite.isBusy('settings')}
          canSave={!settingsWrite.isBusy('settings') && settings.value !== null && settingsWrite.ready}
          formRef={settings.root}
          onChange={(form) => settings.setValue(form)}
          onSave={settings.submit}
        />
      )}
      <RoomDialog
        form={dialog?.form ?? null}
        editing={dialog?.editedId != null}
        // An edit is built from the room as listed: while the list's re-read fails it waits, the failure beside the fields.
        reads={dialog?.loaded ? [roomsRead] : NO_READS}
        saving={saving}
        error={dialogError}
        onChange={(form) => setDialog((d) => (d ? { ...d, form } : d))}
        onClose={() => setDialog(null)}
        onSave={saveRoom}
      />
    </PageBody>
  );
}
