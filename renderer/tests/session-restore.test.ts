// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, removeFakeBridge } from './support/fakeBridge';

// Each case gets a fresh page load: the restore runs once per module instance.
async function freshPage() {
  vi.resetModules();
  const restore = await import('@/lib/session-restore');
  const { useStore } = await import('@/lib/store');
  return { ...restore, useStore };
}

const user = { id: 'u1', name: 'Ayşe Yılmaz', role: 'vendor' };

describe('restoring the kept session', () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => removeFakeBridge());

  it.each([
    ['a full answer', { user, token: 'tok', canRefresh: true }, { token: 'tok', canRefresh: true, signedIn: true }],
    ['an empty token and a canRefresh that is only truthy', { user, token: '', canRefresh: 'true' }, { token: null, canRefresh: false, signedIn: true }],
    ['no user', { token: 'tok', canRefresh: true }, { token: 'tok', canRefresh: true, signedIn: false }],
    ['null (nobody signed in)', null, { token: null, canRefresh: false, signedIn: false }],
  ])('%s', async (_name, answer, want) => {
    installFakeBridge({ auth_get: () => answer });
    const { restoreSession, sessionRestored, useStore } = await freshPage();
    expect(sessionRestored()).toBe(false);
    await restoreSession();
    expect(sessionRestored()).toBe(true);
    const s = useStore.getState();
    expect({ token: s.token, canRefresh: s.canRefresh, signedIn: s.isAuthenticated }).toEqual(want);
  });

  it('a failed call leaves the page signed out and still counts as done', async () => {
    installFakeBridge({ auth_get: () => Promise.reject(new Error('gone')) });
    const { restoreSession, sessionRestored, useStore } = await freshPage();
    await restoreSession();
    expect(sessionRestored()).toBe(true);
    expect(useStore.getState().isAuthenticated).toBe(false);
  });

  it('asks the shell once, however many parts wait for it', async () => {
    const bridge = installFakeBridge({ auth_get: () => ({ user, token: 'tok', canRefresh: false }) });
    const { restoreSession } = await freshPage();
    await Promise.all([restoreSession(), restoreSession()]);
    await restoreSession();
    expect(bridge.calls.filter((c) => c.cmd === 'auth_get')).toHaveLength(1);
  });
});
