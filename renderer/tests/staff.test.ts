import { describe, expect, it } from 'vitest';
import { ManagerBranchesAnswer, ManagersAnswer } from '@/features/employees/managersAnswer';
import { parseAnswer } from '@/lib/schemas';
import {
  dayStrip,
  editBody,
  editChange,
  editFormOf,
  editRole,
  experienceYears,
  inviteBody,
  managerBody,
  managerGroups,
  permissionsFor,
  roleKey,
  serviceIdsChange,
  staffCounts,
  timelineOf,
  upcomingCount,
  type StaffAppointment,
  type StaffMember,
} from '@/lib/staff';

describe('roles', () => {
  it.each<[unknown, string | null, string]>([
    ['owner', 'roleOwner', 'owner'],
    ['admin', 'roleAdmin', 'admin'],
    ['manager', 'roleAdmin', 'admin'],
    ['staff', 'roleStaff', 'staff'],
    ['intern', null, 'staff'],
    [undefined, null, 'staff'],
  ])('%s reads %s and is edited as %s', (role, key, edited) => {
    expect(roleKey(role)).toBe(key);
    expect(editRole(role)).toBe(edited);
  });

  it('counts active members and open invitations', () => {
    const list: StaffMember[] = [
      { id: '1', status: 'active', isActive: true },
      { id: '2', status: 'active', isActive: false },
      { id: '3', status: 'pending' },
      { id: '4', status: 'rejected' },
    ];
    expect(staffCounts(list)).toEqual({ active: 1, pending: 1 });
  });
});

describe('the edit body', () => {
  it.each<[string, number | undefined | null]>([
    ['3.7', 3],
    ['3,7', 3],
    ['12', 12],
    ['', undefined],
    ['  ', undefined],
    // Refused: the form names them and saves nothing.
    ['-2', null],
    ['beş', null],
  ])('experience %j is read as %s', (text, years) => {
    expect(experienceYears(text)).toBe(years);
    const body = editBody({ ...editFormOf({ id: 'x', role: 'staff' }), displayName: 'A', experience: text }, { id: 'x', role: 'staff' });
    expect(body.experience).toBe(typeof years === 'number' ? years : undefined);
    expect('experience' in body).toBe(typeof years === 'number');
  });

  it('sends only the fields the user changed', () => {
    const member: StaffMember = { id: 'm', role: 'staff', displayName: 'Mert', profession: 'Barista', bio: 'Eski', experience: 4, phone: '+90 5', phonePublic: true };
    expect(editChange(editFormOf(member), member)).toEqual({});
    expect(editChange({ ...editFormOf(member), profession: ' Baş Barista ', experience: '5' }, member)).toEqual({ profession: 'Baş Barista', experience: 5 });
  });

  it('trims the texts and never sends the owner’s role', () => {
    const owner: StaffMember = { id: 'o', role: 'owner', displayName: ' Ayşe ' };
    const body = editBody({ ...editFormOf(owner), profession: ' Barista ', role: 'staff' }, owner);
    expect(body).toEqual({ displayName: 'Ayşe', profession: 'Barista', bio: '', phone: '', phonePublic: false });
    const manager: StaffMember = { id: 'm', role: 'manager' };
    expect(editBody(editFormOf(manager), manager).role).toBe('admin');
  });

  it('invites under the phone or e-mail when no display name is given', () => {
    expect(inviteBody('b1', ' +90 555 111 ', '  ', 'staff')).toEqual({ businessId: 'b1', query: '+90 555 111', displayName: '+90 555 111', role: 'staff' });
    expect(inviteBody('b1', 'a@b.c', ' Ali ', 'admin').displayName).toBe('Ali');
  });
});

describe('the schedule', () => {
  const appts: StaffAppointment[] = [
    { id: '1', date: '2026-03-10', time: '07:30', duration: 45, status: 'confirmed' },
    { id: '2', date: '2026-03-10', time: '12:00', duration: 10, status: 'pending' },
    { id: '3', date: '2026-03-10', time: '06:00', duration: 30, status: 'cancelled' },
    { id: '4', date: '2026-03-09', time: '10:00', duration: 30, status: 'confirmed' },
    { id: '5', date: '2026-03-11', time: '18:30', duration: 90, status: 'confirmed' },
  ];

  it('counts upcoming appointments from today, cancelled ones left out', () => {
    expect(upcomingCount(appts, '2026-03-10')).toBe(3);
  });

  it('strips 14 days from 3 days before today, across a month end', () => {
    const days = dayStrip('2026-03-02');
    expect(days).toHaveLength(14);
    expect([days[0], days[3], days[13]]).toEqual(['2026-02-27', '2026-03-02', '2026-03-12']);
  });

  it.each<[string, string, number, number, number[]]>([
    // An early appointment pulls the start back; a cancelled one does not.
    ['an early start', '2026-03-10', 7 * 60 + 30, 19 * 60, [480, 1140]],
    ['an empty day', '2026-03-12', 9 * 60, 19 * 60, [540, 1140]],
    ['a late end', '2026-03-11', 9 * 60, 20 * 60, [540, 1200]],
  ])('spans %s', (_, day, start, end, [firstHour, lastHour]) => {
    const t = timelineOf(appts, day);
    expect([t.startMinute, t.endMinute, t.height]).toEqual([start, end, (end - start) * 1.5]);
    expect([t.hours[0], t.hours.at(-1)]).toEqual([firstHour, lastHour]);
  });

  it('draws blocks at their start, as high as their duration and at least 40 px', () => {
    const t = timelineOf(appts, '2026-03-10');
    expect(t.blocks.map((b) => [b.appointment.id, b.start, b.end, b.top, b.height])).toEqual([
      ['1', '07:30', '08:15', 0, 67.5],
      ['2', '12:00', '12:10', 270 * 1.5, 40],
    ]);
  });
});

describe('branch managers', () => {
  const on = (levelId: string) => Object.entries(permissionsFor(levelId)).filter(([, v]) => v).map(([k]) => k);

  it.each<[string, string[]]>([
    ['products_full', ['canAddBranchProducts', 'canAddSharedProducts']],
    ['products_branch_only', ['canAddBranchProducts']],
    ['branch_settings', ['canEditBranchSettings', 'canEditWorkingHours', 'canEditGeneralInfo', 'canEditContact', 'canEditLogo', 'canEditBanner', 'canEditLocation']],
    ['working_hours_only', ['canEditWorkingHours']],
    ['view_only', []],
    ['owner_like', []],
  ])('%s switches on %j', (level, expected) => {
    expect(on(level)).toEqual(expected);
    expect(Object.keys(permissionsFor(level))).toHaveLength(11);
  });

  it('gives full every switch', () => {
    expect(on('full')).toHaveLength(11);
  });

  it('sends the level id, its set and the trimmed contact under its mode', () => {
    expect(managerBody('b1', 'br2', 'working_hours_only', 'phone', ' +90 555 ')).toEqual({
      businessId: 'b1', branchId: 'br2', permissions: permissionsFor('working_hours_only'), role: 'working_hours_only', phone: '+90 555',
    });
    expect('email' in managerBody('b1', 'br2', 'full', 'email', 'a@b.c')).toBe(true);
  });

  it('groups managers by branch, the id standing in for an unknown branch', () => {
    const groups = managerGroups(
      parseAnswer(ManagersAnswer, { managers: [{ branchId: 'br1', userId: 'u1' }, { branchId: 'brX', userId: 'u2' }, { branchId: 'br1', userId: 'u3' }] }),
      parseAnswer(ManagerBranchesAnswer, { branches: [{ id: 'br1', name: 'Merkez' }] }),
    );
    expect(groups.map((g) => [g.name, g.managers.map((m) => m.userId)])).toEqual([['Merkez', ['u1', 'u3']], ['brX', ['u2']]]);
    expect(parseAnswer(ManagerBranchesAnswer, [{ id: 1, name: 'A' }])).toEqual([{ id: '1', name: 'A' }]);
  });
});

describe('a member\'s services', () => {
  it('puts the user\'s choice on the ids stored now', () => {
    // Loaded [a]; the user added b and removed a; c was assigned elsewhere meanwhile.
    expect(serviceIdsChange(['a', 'c'], ['a'], ['b'])).toEqual(['c', 'b']);
    // An id added elsewhere that the user added too is not doubled; a stored number id reads as text.
    expect(serviceIdsChange([1, 'b'], ['1'], ['1', 'b'])).toEqual(['1', 'b']);
    expect(serviceIdsChange(null, [], ['a'])).toEqual(['a']);
  });
});
