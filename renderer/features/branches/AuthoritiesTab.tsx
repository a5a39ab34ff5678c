// Branch authorities with this page's levels, and below them which services
// each staff member offers and their personal hours. A member's services and
// week are stored whole: a save puts the user's change on the member as
// stored now. Each authority and member is busy only while its own request runs.
import { ListChecks, UserPlus } from 'lucide-react';
import { Clock, Trash2 } from '@/lib/pageIcons';
import { useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { FormDialog, SelectField, TextField } from '@/components/kit/Fields';
import { SearchBox } from '@/components/kit/Filters';
import { FormReads, ReadGate } from '@/components/kit/ReadGate';
import { useWrite, type WriteKit } from '@/components/kit/useWrite';
import { toastApiError, type ApiRead } from '@/lib/api';
import { ADDABLE_LEVELS, addAuthorityBody, staffHoursBody, type Authority, type AuthorityLevel, type Branch, type StaffDay } from '@/features/branches/branches';
import type { Language } from '@/lib/i18n';
import { ListEntryGone } from '@/lib/listWrite';
import { countText } from '@/lib/plural';
import type { Entry } from '@/lib/products';
import { localName } from '@/lib/serviceText';
import { memberIn, roleKey, serviceIdsChange, staffListPath, staffMemberPath, type StaffMember } from '@/lib/staff';
import { useStore } from '@/lib/store';
import { foldedContains } from '@/lib/text-fold';
import { showToast } from '@/lib/toast';
import { HoursDialog, ServicesDialog } from './StaffDialogs';
import type { BranchTexts } from './texts';

type Member = StaffMember & { workingHours?: unknown };

/** The reads the tab's parts are drawn from: each part, dialog and write waits only for its own. */
export interface AuthorityReads {
  managers: ApiRead<unknown>;
  staff: ApiRead<unknown>;
  shared: ApiRead<unknown>;
  branches: ApiRead<unknown>;
}

interface Props {
  businessId: string;
  reads: AuthorityReads;
  branches: Branch[];
  authorities: Authority[];
  staff: Member[];
  services: Entry[];
  p: BranchTexts;
  language: Language;
  levels: Record<string, string>;
  weekShort: string[];
  /** The days' full names, Monday first. */
  week: string[];
  onAuthoritiesChanged: () => void;
  onStaffChanged: () => void;
}

const ADD = 'authority-add';
const authorityRow = (a: Authority) => `${a.branchId}:${a.userId}`;

export default function AuthoritiesTab({ businessId, reads, branches, authorities, staff, services, p, language, levels, weekShort, week, onAuthoritiesChanged, onStaffChanged }: Props) {
  const [adding, setAdding] = useState(false);
  const [email, setEmail] = useState('');
  const [branchId, setBranchId] = useState('');
  const [allBranches, setAllBranches] = useState(false);
  const [level, setLevel] = useState<AuthorityLevel>('full');
  const [search, setSearch] = useState('');
  const write = useWrite({ level: 'business' });
  const [choosing, setChoosing] = useState<Member | null>(null);
  const [timing, setTiming] = useState<Member | null>(null);
  const q = encodeURIComponent(businessId);

  const reset = () => {
    setEmail('');
    setBranchId('');
    setAllBranches(false);
    setLevel('full');
  };

  const add = () =>
    void write.run({
      row: ADD,
      needs: [reads.branches],
      work: (kit) => kit.send('post', `/api/vendor/businesses/managers?businessId=${q}`, addAuthorityBody(businessId, email, branchId, level, allBranches)),
      done: () => {
        reset();
        setAdding(false);
        onAuthoritiesChanged();
      },
      failed: (err) => toastApiError(err, p.actionFailed),
    });

  const remove = (a: Authority) =>
    void write.run({
      row: authorityRow(a),
      needs: [reads.managers],
      work: (kit) => kit.send('delete', `/api/vendor/businesses/managers?businessId=${q}`, { branchId: a.branchId, userId: a.userId, businessId }),
      done: onAuthoritiesChanged,
      failed: (err) => toastApiError(err, p.actionFailed),
    });

  /** Saves a change to the member as stored now: `body` builds what to send from the fresh member. */
  const saveMember = (m: Member, body: (fresh: Member) => Record<string, unknown>, saved: string, close: () => void, built: readonly ApiRead<unknown>[]) =>
    void write.run({
      row: m.id,
      needs: built,
      work: async (kit: WriteKit) => {
        const fresh: Member | null = memberIn(await kit.fresh(staffListPath(businessId)), m.id);
        if (!fresh) throw new ListEntryGone();
        await kit.send('patch', staffMemberPath(businessId, m.id), body(fresh));
      },
      done: () => {
        showToast(saved, { tone: 'success' });
        close();
        onStaffChanged();
      },
      failed: (err) => toastApiError(err, p.saveFailed),
    });

  const branchName = (id: string) => localName(branches.find((b) => b.id === id)?.name, language);
  const shown = authorities.filter((a) => !search.trim() || foldedContains(a.name, search) || foldedContains(a.email, search));
  const members = staff.filter((m) => m.status !== 'removed');
  const roleText = (role: unknown) => {
    const k = roleKey(role);
    return k ? p[k] : typeof role === 'string' ? role : '';
  };

  return (
    <section className="flex flex-col gap-6" data-testid="authorities-tab">
      <div className="flex flex-col gap-3">
        <div className="flex flex-wrap items-center gap-2">
          <div className="mr-auto">
            <h2 className="text-base font-semibold">{p.tabAuthorities}</h2>
            <p className="text-sm text-muted-foreground">{p.authoritiesHint}</p>
          </div>
          <ActionButton variant="primary" icon={UserPlus} onClick={() => { reset(); setAdding(true); }}>
            {p.addAuthority}
          </ActionButton>
        </div>
        <SearchBox value={search} onChange={setSearch} placeholder={p.searchAuthority} testId="authority-search" />
        <ReadGate reads={[reads.managers, reads.branches]} failedText={p.loadFailed}>
          {shown.length === 0 ? (
            <div className="text-sm text-muted-foreground">
              {authorities.length > 0 ? <p>{p.noResults}</p> : <><p>{p.noAuthorities}</p><p>{p.inviteHint}</p></>}
            </div>
          ) : (
            <ul className="flex flex-col divide-y divide-border rounded-md border border-border" data-testid="authority-list">
              {shown.map((a) => (
                <li key={`${a.branchId}:${a.userId}`} className="flex flex-wrap items-center gap-3 px-3 py-2" data-user-id={a.userId}>
                  <div className="min-w-0 flex-1">
                    <p className="break-words text-sm font-medium">{a.name || p.unknown}</p>
                    <p className="break-words text-xs text-muted-foreground">{[a.email, branchName(a.branchId)].filter(Boolean).join(' · ')}</p>
                  </div>
                  <span className="rounded-full bg-primary/10 px-2 py-0.5 text-xs text-primary" data-testid="authority-level">{levels[a.role] ?? (a.role || p.tabAuthorities)}</span>
                  <ActionButton small variant="danger" icon={Trash2} busy={write.isBusy(authorityRow(a))} aria-label={p.removeAuthority} title={p.removeAuthority} onClick={() => remove(a)} />
                </li>
              ))}
            </ul>
          )}
          <p className="text-sm text-muted-foreground" data-testid="authority-count">{countText(language, shown.length, { one: p.authorityUnitOne, other: p.authorityUnit })}</p>
        </ReadGate>
      </div>

      <div className="flex flex-col gap-3">
        <div>
          <h2 className="text-base font-semibold">{p.staffTitle}</h2>
          <p className="text-sm text-muted-foreground">{p.staffHint}</p>
        </div>
        <ReadGate reads={[reads.staff]} failedText={p.loadFailed}>
          {members.length === 0 ? (
            <p className="text-sm text-muted-foreground">
              {p.noStaff}{' '}
              <button type="button" className="text-primary hover:underline" onClick={() => useStore.getState().setActivePage('calisanlar')}>{p.addStaffLink}</button>
            </p>
          ) : (
            <ul className="flex flex-col divide-y divide-border rounded-md border border-border" data-testid="staff-list">
              {members.map((m) => {
                const count = Array.isArray(m.serviceIds) ? m.serviceIds.length : 0;
                return (
                  <li key={m.id} className="flex flex-wrap items-center gap-3 px-3 py-2" data-staff-id={m.id}>
                    <span className="flex h-9 w-9 shrink-0 items-center justify-center rounded-full bg-primary/10 text-sm font-semibold text-primary" aria-hidden>
                      {(localName(m.displayName, language) || '?').trim().charAt(0).toLocaleUpperCase('tr')}
                    </span>
                    <div className="min-w-0 flex-1">
                      <p className="break-words text-sm font-medium">
                        {localName(m.displayName, language)}
                        <span className="ml-2 text-xs font-normal text-muted-foreground">{roleText(m.role)}</span>
                        {m.isActive === false && <span className="ml-2 rounded-full bg-muted px-2 py-0.5 text-xs text-muted-foreground">{p.passive}</span>}
                      </p>
                      <p className="text-xs text-muted-foreground" data-testid="services-assigned">
                        {count === 0 ? p.noServicesAssigned : countText(language, count, { one: p.servicesAssignedOne, other: p.servicesAssigned })}
                      </p>
                    </div>
                    <ActionButton small icon={ListChecks} busy={write.isBusy(m.id)} onClick={() => setChoosing(m)}>{p.servicesButton}</ActionButton>
                    <ActionButton small icon={Clock} disabled={write.isBusy(m.id)} onClick={() => setTiming(m)}>{p.hoursButton}</ActionButton>
                  </li>
                );
              })}
            </ul>
          )}
        </ReadGate>
      </div>

      <FormDialog
        open={adding}
        title={p.addAuthority}
        onClose={() => setAdding(false)}
        onSubmit={add}
        submitLabel={p.add}
        cancelLabel={p.cancel}
        busy={write.isBusy(ADD)}
        submitDisabled={email.trim() === '' || branchId === ''}
        testId="authority-dialog"
        reads={[reads.branches]}
      >
        <TextField label={p.email} type="email" placeholder={p.emailPh} value={email} onChange={(e) => setEmail(e.target.value)} />
        <SelectField label={p.branch} value={branchId} onChange={(e) => setBranchId(e.target.value)} options={[{ value: '', label: p.chooseBranch }, ...branches.map((b) => ({ value: b.id, label: localName(b.name, language) }))]} />
        <label className="flex items-start gap-2 text-sm">
          <input type="checkbox" className="mt-0.5" checked={allBranches} onChange={(e) => setAllBranches(e.target.checked)} />
          <span>
            {p.allBranches}
            <span className="block text-xs text-muted-foreground">{p.allBranchesHint}</span>
          </span>
        </label>
        <SelectField label={p.level} value={level} onChange={(e) => setLevel(e.target.value as AuthorityLevel)} options={ADDABLE_LEVELS.map((l) => ({ value: l, label: levels[l] }))} />
      </FormDialog>

      {choosing && (
        <FormReads reads={[reads.staff, reads.shared]}>
          <ServicesDialog
            member={choosing}
            services={reads.shared.ok ? services : null}
            p={p}
            busy={write.isBusy(choosing.id)}
            onClose={() => setChoosing(null)}
            onSave={(ids) =>
              saveMember(
                choosing,
                (fresh) => ({ serviceIds: serviceIdsChange(fresh.serviceIds, choosing.serviceIds, ids) }),
                p.servicesSaved,
                () => setChoosing(null),
                [reads.staff, reads.shared],
              )
            }
          />
        </FormReads>
      )}
      {timing && (
        <FormReads reads={[reads.staff]}>
          <HoursDialog
            member={timing}
            p={p}
            weekShort={weekShort}
            week={week}
            busy={write.isBusy(timing.id)}
            onClose={() => setTiming(null)}
            onSave={(custom: boolean, days: StaffDay[]) =>
              saveMember(timing, (fresh) => staffHoursBody(custom, days, timing.workingHours, fresh.workingHours), p.hoursSaved, () => setTiming(null), [reads.staff])
            }
          />
        </FormReads>
      )}
    </section>
  );
}
