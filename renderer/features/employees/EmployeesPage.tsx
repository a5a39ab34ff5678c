// The employees page: the business's staff (invitations, the owner adding
// themself, profiles, services, switching, removal, days off, schedules)
// and, below, the branch managers.
import { CalendarOff, ListChecks, UserPlus } from 'lucide-react';
import { CalendarDays, RefreshCw } from '@/lib/frameIcons';
import { Pencil, Trash2 } from '@/lib/pageIcons';
import { useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { confirmDialog } from '@/components/kit/confirmDialog';
import { NoBusiness, PageBody } from '@/components/kit/PageFrame';
import { FormReads, ReadState } from '@/components/kit/ReadGate';
import { DataTable, type Column } from '@/components/kit/Rows';
import Toggle from '@/components/kit/Toggle';
import { useWrite } from '@/components/kit/useWrite';
import { resolveMediaUrl, toastApiError, useApi } from '@/lib/api';
import { formatDateTime } from '@/lib/dates';
import { fill } from '@/lib/i18n';
import { ListEntryGone } from '@/lib/listWrite';
import { initialsOf } from '@/lib/messages';
import { usePageTexts } from '@/lib/pageTexts';
import { localName } from '@/lib/serviceText';
import { countText } from '@/lib/plural';
import { sharedCatalogueKey } from '@/lib/sharedCatalogue';
import {
  editChange,
  inviteBody,
  isActiveMember,
  memberIn,
  roleKey,
  serviceIdsChange,
  STATUS_KEYS,
  staffCounts,
  staffListPath,
  staffMemberPath,
  staffOf,
  type StaffEditForm,
  type StaffMember,
} from '@/lib/staff';
import { useStore } from '@/lib/store';
import { showToast } from '@/lib/toast';
import DaysOffDialog from './DaysOffDialog';
import ManagersSection from './ManagersSection';
import ScheduleDialog from './ScheduleDialog';
import { EditDialog, InviteDialog, ServicesDialog } from './StaffDialogs';
import { staffTexts } from './texts';

const STATUS_TONES: Record<string, string> = {
  active: 'bg-green-50 text-green-700 border-green-300 dark:bg-green-950 dark:text-green-300 dark:border-green-800',
  pending: 'bg-amber-50 text-amber-800 border-amber-300 dark:bg-amber-950 dark:text-amber-300 dark:border-amber-800',
  rejected: 'bg-red-50 text-red-700 border-red-300 dark:bg-red-950 dark:text-red-300 dark:border-red-800',
  removed: 'bg-gray-50 text-gray-700 border-gray-300 dark:bg-gray-900 dark:text-gray-300 dark:border-gray-700',
};

// The form rows of the page's writes; a member's own writes use the member's id.
const INVITE = 'invite';
const ADD_SELF = 'add-self';

export default function EmployeesPage() {
  const { t } = usePageTexts(staffTexts);
  const businessId = useStore((s) => s.businessId);
  if (!businessId) {
    return (
      <PageBody testId="employees-page">
        <NoBusiness text={t.dashboard.selectBusiness} />
      </PageBody>
    );
  }
  return <Staff businessId={businessId} />;
}

function Staff({ businessId }: { businessId: string }) {
  const { p, language } = usePageTexts(staffTexts);
  const branchId = useStore((s) => s.selectedBranchId);
  const [inviting, setInviting] = useState(false);
  const [editing, setEditing] = useState<StaffMember | null>(null);
  const [choosing, setChoosing] = useState<StaffMember | null>(null);
  const [daysOff, setDaysOff] = useState<StaffMember | null>(null);
  const [schedule, setSchedule] = useState<StaffMember | null>(null);

  const read = useApi<unknown>(staffListPath(businessId));
  const catalogue = useApi<unknown>(sharedCatalogueKey(businessId));
  const write = useWrite({ needs: [read], level: 'business' });
  const staff = read.status === 'ok' ? staffOf(read.data) : null;
  const counts = staffCounts(staff ?? []);
  const reread = () => void read.mutate();

  const invite = (query: string, displayName: string, role: 'staff' | 'admin') =>
    write.run({
      row: INVITE,
      work: (kit) => kit.send<{ staff?: { displayName?: unknown } }>('post', '/api/vendor/staff', inviteBody(businessId, query, displayName, role)),
      done: (answer) => {
        const name = answer?.staff?.displayName;
        showToast(fill(p.invited, { name: localName(name, language) || query.trim() }), { tone: 'success' });
        setInviting(false);
        reread();
      },
      failed: (error) => toastApiError(error, p.inviteFailed),
    });

  const addMyself = () =>
    void write.run({
      row: ADD_SELF,
      work: (kit) => kit.send('put', '/api/vendor/staff', { businessId, ...(branchId ? { branchId } : {}) }),
      done: () => {
        showToast(p.addedMyself, { tone: 'success' });
        reread();
      },
      failed: (error) => toastApiError(error, p.failed),
    });

  const switchActive = (m: StaffMember) =>
    void write.run({
      row: m.id,
      work: (kit) => kit.send('patch', staffMemberPath(businessId, m.id), { isActive: !m.isActive }),
      done: reread,
      failed: (error) => toastApiError(error, p.actionFailed),
    });

  const saveEdit = (m: StaffMember, form: StaffEditForm) =>
    write.run({
      row: m.id,
      work: async (kit) => {
        const fresh = memberIn(await kit.fresh(staffListPath(businessId)), m.id);
        if (!fresh) throw new ListEntryGone();
        return kit.send('patch', staffMemberPath(businessId, m.id), editChange(form, m, fresh));
      },
      done: () => {
        showToast(p.saved, { tone: 'success' });
        setEditing(null);
        reread();
      },
      failed: (error) => toastApiError(error, p.failed),
    });

  // The service keeps a member's services as one list: the choice goes onto the stored one.
  const saveServices = (m: StaffMember, ids: string[]) =>
    write.run({
      row: m.id,
      needs: [catalogue],
      work: async (kit) => {
        const fresh = memberIn(await kit.fresh(staffListPath(businessId)), m.id);
        if (!fresh) throw new ListEntryGone();
        await kit.send('patch', staffMemberPath(businessId, m.id), { serviceIds: serviceIdsChange(fresh.serviceIds, m.serviceIds, ids) });
      },
      done: () => {
        showToast(p.servicesSaved, { tone: 'success' });
        setChoosing(null);
        reread();
      },
      failed: (error) => toastApiError(error, p.failed),
    });

  const remove = async (m: StaffMember) => {
    const yes = await confirmDialog({
      title: p.removeTitle,
      description: fill(p.removeQuestion, { name: localName(m.displayName, language) }),
      confirmText: p.remove,
      cancelText: p.cancel,
      destructive: true,
    });
    if (!yes) return;
    await write.run({
      row: m.id,
      work: (kit) => kit.send('delete', staffMemberPath(businessId, m.id)),
      done: () => {
        showToast(p.removed, { tone: 'success' });
        reread();
      },
      failed: (error) => toastApiError(error, p.failed),
    });
  };

  const roleText = (role: unknown) => {
    const key = roleKey(role);
    return key ? p[key] : typeof role === 'string' ? role : '';
  };
  const statusText = (status: unknown) =>
    typeof status === 'string' && status in STATUS_KEYS ? p[STATUS_KEYS[status as keyof typeof STATUS_KEYS]] : String(status ?? '');

  const columns: Column<StaffMember>[] = [
    {
      key: 'member',
      header: p.colMember,
      render: (m) => (
        <div className="flex min-w-0 items-center gap-3">
          {m.avatar ? (
            <img src={resolveMediaUrl(m.avatar)} alt="" className="h-9 w-9 shrink-0 rounded-full object-cover" />
          ) : (
            <span className="flex h-9 w-9 shrink-0 items-center justify-center rounded-full bg-primary/15 text-xs font-semibold text-primary">{initialsOf(localName(m.displayName, language))}</span>
          )}
          <div className="min-w-0">
            <div className="max-w-[9rem] truncate font-medium xl:max-w-[14rem]" title={localName(m.displayName, language)}>{localName(m.displayName, language)}</div>
            {m.profession && <div className="max-w-[9rem] truncate text-xs text-muted-foreground xl:max-w-[14rem]" title={m.profession}>{m.profession}</div>}
          </div>
        </div>
      ),
    },
    { key: 'role', header: p.colRole, render: (m) => roleText(m.role) },
    {
      key: 'status',
      header: p.colStatus,
      render: (m) => (
        <span className={`inline-flex whitespace-nowrap rounded-full border px-2 py-0.5 text-xs font-medium ${STATUS_TONES[m.status ?? ''] ?? STATUS_TONES.removed}`} data-testid="staff-status">
          {statusText(m.status)}
        </span>
      ),
    },
    // The join date gives way below 1280 px, so the actions keep their room.
    { key: 'joined', header: p.colJoined, className: 'hidden whitespace-nowrap xl:table-cell', render: (m) => (m.joinedAt ? formatDateTime(m.joinedAt, 'd MMM yyyy', language) || '—' : '—') },
    {
      key: 'active',
      header: p.colActive,
      render: (m) =>
        m.status === 'active' ? (
          <Toggle
            on={m.isActive === true}
            label={m.isActive ? p.deactivate : p.activate}
            title={m.isActive ? p.deactivate : p.activate}
            showLabel={false}
            disabled={write.isBusy(m.id)}
            onChange={() => switchActive(m)}
          />
        ) : null,
    },
    {
      key: 'actions',
      header: p.colActions,
      render: (m) => {
        const busy = write.isBusy(m.id);
        return (
          <div className="flex min-w-[12rem] flex-wrap gap-1">
            {isActiveMember(m) && (
              <>
                <ActionButton small variant="ghost" icon={CalendarDays} onClick={() => setSchedule(m)}>
                  {p.schedule}
                </ActionButton>
                <ActionButton small variant="ghost" icon={CalendarOff} disabled={busy} onClick={() => setDaysOff(m)}>
                  {p.daysOff}
                </ActionButton>
                <ActionButton small variant="ghost" icon={ListChecks} disabled={busy} onClick={() => setChoosing(m)}>
                  {p.services}
                </ActionButton>
              </>
            )}
            <ActionButton small variant="ghost" icon={Pencil} disabled={busy} onClick={() => setEditing(m)}>
              {p.edit}
            </ActionButton>
            {m.role !== 'owner' && (
              <ActionButton small variant="ghost" icon={Trash2} className="text-destructive" busy={busy} onClick={() => void remove(m)}>
                {p.remove}
              </ActionButton>
            )}
          </div>
        );
      },
    },
  ];

  const addMyselfButton = (
    <ActionButton busy={write.isBusy(ADD_SELF)} onClick={addMyself}>
      {p.addMyself}
    </ActionButton>
  );

  return (
    <PageBody testId="employees-page">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <div>
          <h1 className="text-xl font-semibold">{p.title}</h1>
          {staff !== null && staff.length > 0 && (
            <p className="text-sm text-muted-foreground" data-testid="staff-counts">
              {`${counts.active} ${p.activeCount}`}
              {counts.pending > 0 && ` · ${counts.pending} ${p.pendingCount}`}
            </p>
          )}
        </div>
        {staff !== null && staff.length > 0 && (
          <div className="flex flex-wrap gap-2">
            <ActionButton icon={RefreshCw} busy={read.isValidating} onClick={reread}>
              {p.refresh}
            </ActionButton>
            {addMyselfButton}
            <ActionButton variant="primary" icon={UserPlus} onClick={() => setInviting(true)}>
              {p.invite}
            </ActionButton>
          </div>
        )}
      </div>
      <ReadState read={read} loadingText={p.loading} failedText={p.loadFailed} compact={false}>
        {(data) => {
          const list = staffOf(data);
          return list.length === 0 ? (
            <div className="card flex flex-col items-center gap-2 py-12 text-center" data-testid="empty-state">
              <p className="font-medium">{p.emptyTitle}</p>
              <p className="text-sm text-muted-foreground">{p.emptyHint}</p>
              <div className="mt-2 flex gap-2">
                {addMyselfButton}
                <ActionButton variant="primary" icon={UserPlus} onClick={() => setInviting(true)}>
                  {p.inviteFirst}
                </ActionButton>
              </div>
            </div>
          ) : (
            <>
              <DataTable columns={columns} rows={list} rowKey={(m) => m.id} testId="staff-table" />
              <p className="text-center text-xs text-muted-foreground" data-testid="count-line">{countText(language, list.length, { one: p.countSuffixOne, other: p.countSuffix })}</p>
            </>
          );
        }}
      </ReadState>

      <ManagersSection businessId={businessId} />

      {/* Their saves stand on the staff list: while it fails on a re-read they wait, the failure shown beside the form. */}
      <FormReads reads={[read]} failedText={p.loadFailed}>
        <InviteDialog open={inviting} busy={write.isBusy(INVITE)} onClose={() => setInviting(false)} onSubmit={invite} />
        <EditDialog member={editing} busy={editing !== null && write.isBusy(editing.id)} onClose={() => setEditing(null)} onSubmit={saveEdit} />
        <ServicesDialog
          member={choosing}
          catalogue={catalogue}
          busy={choosing !== null && write.isBusy(choosing.id)}
          onClose={() => setChoosing(null)}
          onSubmit={saveServices}
        />
        <DaysOffDialog member={daysOff} businessId={businessId} onClose={() => setDaysOff(null)} onChanged={reread} />
      </FormReads>
      <ScheduleDialog member={schedule} businessId={businessId} onClose={() => setSchedule(null)} />
    </PageBody>
  );
}
