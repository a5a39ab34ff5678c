// The employees page: the business's staff (invitations, the owner adding
// themself, profiles, services, switching, removal, days off, schedules)
// and, below, the branch managers.
import { CalendarDays, CalendarOff, ListChecks, Pencil, RefreshCw, Trash2, UserPlus } from 'lucide-react';
import { useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { confirmDialog } from '@/components/kit/confirmDialog';
import { FrameState, LoadError, PageBody } from '@/components/kit/PageFrame';
import { DataTable, type Column } from '@/components/kit/Rows';
import Toggle from '@/components/kit/Toggle';
import { apiClient, apiErrorMessage, loadErrorText, resolveMediaUrl, toastApiError, useApiUnchecked } from '@/lib/api';
import { formatDateTime } from '@/lib/dates';
import { fill } from '@/lib/i18n';
import { initialsOf } from '@/lib/messages';
import { usePageTexts } from '@/lib/pageTexts';
import { editBody, inviteBody, isActiveMember, roleKey, STATUS_KEYS, staffCounts, staffOf, type StaffEditForm, type StaffMember } from '@/lib/staff';
import { useStore } from '@/lib/store';
import { showToast } from '@/lib/toast';
import DaysOffDialog from './DaysOffDialog';
import ManagersSection from './ManagersSection';
import ScheduleDialog from './ScheduleDialog';
import { EditDialog, InviteDialog, ServicesDialog, type ServiceChoice } from './StaffDialogs';
import { staffTexts } from './texts';
import { countText } from '@/lib/plural';

const STATUS_TONES: Record<string, string> = {
  active: 'bg-green-50 text-green-700 border-green-300 dark:bg-green-950 dark:text-green-300 dark:border-green-800',
  pending: 'bg-amber-50 text-amber-800 border-amber-300 dark:bg-amber-950 dark:text-amber-300 dark:border-amber-800',
  rejected: 'bg-red-50 text-red-700 border-red-300 dark:bg-red-950 dark:text-red-300 dark:border-red-800',
  removed: 'bg-gray-50 text-gray-700 border-gray-300 dark:bg-gray-900 dark:text-gray-300 dark:border-gray-700',
};

function servicesOf(answer: unknown): ServiceChoice[] {
  const list = answer && typeof answer === 'object' ? (answer as { defaultServices?: unknown }).defaultServices : null;
  return (Array.isArray(list) ? list : []).flatMap((s) => {
    const id = s && typeof s === 'object' ? (s as { id?: unknown }).id : null;
    if (typeof id !== 'string' && typeof id !== 'number') return [];
    const e = s as { name?: unknown; category?: unknown };
    return [{ id: String(id), name: typeof e.name === 'string' ? e.name : String(id), category: typeof e.category === 'string' ? e.category : null }];
  });
}

export default function EmployeesPage() {
  const { p, t, language } = usePageTexts(staffTexts);
  const businessId = useStore((s) => s.businessId);
  const branchId = useStore((s) => s.selectedBranchId);
  const [inviting, setInviting] = useState(false);
  const [editing, setEditing] = useState<StaffMember | null>(null);
  const [choosing, setChoosing] = useState<StaffMember | null>(null);
  const [daysOff, setDaysOff] = useState<StaffMember | null>(null);
  const [schedule, setSchedule] = useState<StaffMember | null>(null);
  const [busyId, setBusyId] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);

  const q = businessId ? encodeURIComponent(businessId) : '';
  const read = useApiUnchecked<unknown>(businessId ? `/api/vendor/staff?businessId=${q}` : null);
  const catalogue = useApiUnchecked<unknown>(businessId ? `/api/vendor/businesses/shared-catalog?businessId=${q}` : null);
  const staff = staffOf(read.data);
  const counts = staffCounts(staff);
  const memberPath = (m: StaffMember) => `/api/vendor/staff/${encodeURIComponent(m.id)}?businessId=${q}`;
  const reread = () => void read.mutate();

  if (!businessId) {
    return (
      <PageBody testId="employees-page">
        <FrameState noBusinessText={t.dashboard.selectBusiness} />
      </PageBody>
    );
  }

  const invite = async (query: string, displayName: string, role: 'staff' | 'admin') => {
    try {
      const res = await apiClient.post<{ staff?: { displayName?: unknown } }>('/api/vendor/staff', inviteBody(businessId, query, displayName, role));
      const name = res.data?.staff?.displayName;
      showToast(fill(p.invited, { name: typeof name === 'string' ? name : query.trim() }), { tone: 'success' });
      setInviting(false);
      reread();
    } catch (error) {
      toastApiError(error, p.inviteFailed);
    }
  };

  const addMyself = async () => {
    setAdding(true);
    try {
      await apiClient.put('/api/vendor/staff', { businessId, ...(branchId ? { branchId } : {}) });
      showToast(p.addedMyself, { tone: 'success' });
      reread();
    } catch (error) {
      toastApiError(error, p.failed);
    } finally {
      setAdding(false);
    }
  };

  const patch = async (m: StaffMember, body: Record<string, unknown>, success: string | null, fallback: string) => {
    setBusyId(m.id);
    try {
      await apiClient.patch(memberPath(m), body);
      if (success) showToast(success, { tone: 'success' });
      reread();
      return true;
    } catch (error) {
      showToast(apiErrorMessage(error, fallback), { tone: 'error' });
      return false;
    } finally {
      setBusyId(null);
    }
  };

  const saveEdit = async (m: StaffMember, form: StaffEditForm) => {
    if (await patch(m, editBody(form, m), p.saved, p.failed)) setEditing(null);
  };
  const saveServices = async (m: StaffMember, ids: string[]) => {
    if (await patch(m, { serviceIds: ids }, p.servicesSaved, p.failed)) setChoosing(null);
  };

  const remove = async (m: StaffMember) => {
    const yes = await confirmDialog({
      title: p.removeTitle,
      description: fill(p.removeQuestion, { name: m.displayName ?? '' }),
      confirmText: p.remove,
      cancelText: p.cancel,
      destructive: true,
    });
    if (!yes) return;
    setBusyId(m.id);
    try {
      await apiClient.delete(memberPath(m));
      showToast(p.removed, { tone: 'success' });
      reread();
    } catch (error) {
      toastApiError(error, p.failed);
    } finally {
      setBusyId(null);
    }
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
            <span className="flex h-9 w-9 shrink-0 items-center justify-center rounded-full bg-primary/15 text-xs font-semibold text-primary">{initialsOf(m.displayName)}</span>
          )}
          <div className="min-w-0">
            <div className="max-w-[9rem] truncate font-medium xl:max-w-[14rem]" title={m.displayName ?? ''}>{m.displayName}</div>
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
            disabled={busyId === m.id}
            onChange={() => void patch(m, { isActive: !m.isActive }, null, p.actionFailed)}
          />
        ) : null,
    },
    {
      key: 'actions',
      header: p.colActions,
      render: (m) => (
        <div className="flex min-w-[12rem] flex-wrap gap-1">
          {isActiveMember(m) && (
            <>
              <ActionButton small variant="ghost" icon={CalendarDays} onClick={() => setSchedule(m)}>
                {p.schedule}
              </ActionButton>
              <ActionButton small variant="ghost" icon={CalendarOff} onClick={() => setDaysOff(m)}>
                {p.daysOff}
              </ActionButton>
              <ActionButton small variant="ghost" icon={ListChecks} onClick={() => setChoosing(m)}>
                {p.services}
              </ActionButton>
            </>
          )}
          <ActionButton small variant="ghost" icon={Pencil} onClick={() => setEditing(m)}>
            {p.edit}
          </ActionButton>
          {m.role !== 'owner' && (
            <ActionButton small variant="ghost" icon={Trash2} className="text-destructive" busy={busyId === m.id} onClick={() => void remove(m)}>
              {p.remove}
            </ActionButton>
          )}
        </div>
      ),
    },
  ];

  return (
    <PageBody testId="employees-page">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <div>
          <h1 className="text-xl font-semibold">{p.title}</h1>
          {staff.length > 0 && (
            <p className="text-sm text-muted-foreground" data-testid="staff-counts">
              {`${counts.active} ${p.activeCount}`}
              {counts.pending > 0 && ` · ${counts.pending} ${p.pendingCount}`}
            </p>
          )}
        </div>
        {staff.length > 0 && (
          <div className="flex flex-wrap gap-2">
            <ActionButton icon={RefreshCw} busy={read.isValidating} onClick={reread}>
              {p.refresh}
            </ActionButton>
            <ActionButton busy={adding} onClick={() => void addMyself()}>
              {p.addMyself}
            </ActionButton>
            <ActionButton variant="primary" icon={UserPlus} onClick={() => setInviting(true)}>
              {p.invite}
            </ActionButton>
          </div>
        )}
      </div>
      <FrameState loading={read.data === undefined && !read.error} loadingText={p.loading}>
        {read.data === undefined && read.error ? (
          <LoadError text={loadErrorText(read.error, t.common.connectionLost, p.loadFailed)} onRetry={reread} />
        ) : staff.length === 0 ? (
          <div className="card flex flex-col items-center gap-2 py-12 text-center" data-testid="empty-state">
            <p className="font-medium">{p.emptyTitle}</p>
            <p className="text-sm text-muted-foreground">{p.emptyHint}</p>
            <div className="mt-2 flex gap-2">
              <ActionButton busy={adding} onClick={() => void addMyself()}>
                {p.addMyself}
              </ActionButton>
              <ActionButton variant="primary" icon={UserPlus} onClick={() => setInviting(true)}>
                {p.inviteFirst}
              </ActionButton>
            </div>
          </div>
        ) : (
          <>
            <DataTable columns={columns} rows={staff} rowKey={(m) => m.id} testId="staff-table" />
            <p className="text-center text-xs text-muted-foreground" data-testid="count-line">{countText(language, staff.length, { one: p.countSuffixOne, other: p.countSuffix })}</p>
          </>
        )}
      </FrameState>

      <ManagersSection businessId={businessId} />

      <InviteDialog open={inviting} onClose={() => setInviting(false)} onSubmit={invite} />
      <EditDialog member={editing} onClose={() => setEditing(null)} onSubmit={saveEdit} />
      <ServicesDialog member={choosing} services={servicesOf(catalogue.data)} onClose={() => setChoosing(null)} onSubmit={saveServices} />
      <DaysOffDialog member={daysOff} businessId={businessId} onClose={() => setDaysOff(null)} onChanged={reread} />
      <ScheduleDialog member={schedule} businessId={businessId} onClose={() => setSchedule(null)} />
    </PageBody>
  );
}
