// @vitest-environment jsdom
import { act, useState, type RefObject } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { rootPerTest } from './support/rootPerTest';

vi.mock('@/lib/cache', () => ({ revalidateAll: vi.fn(), clearReadCache: vi.fn() }));
const { revalidateAll } = await import('@/lib/cache');
const { default: PageKeepAlive } = await import('@/components/panel/PageKeepAlive');
const { clearSnapshots, SNAPSHOT_PREFIX } = await import('@/lib/snapshots');

// A page whose loading state the test controls; it counts its own mounts.
const loading = new Map<string, boolean>();
const mounts = new Map<string, number>();
function TestPage({ id }: { id: string }) {
  const [clicks, setClicks] = useState(0);
  const [mountedAs] = useState(() => {
    mounts.set(id, (mounts.get(id) ?? 0) + 1);
    return mounts.get(id);
  });
  if (loading.get(id)) return <div data-route-loading="page">…</div>;
  return (
    <section>
      <h2>{id}</h2>
      <button type="button" data-testid={`count-${id}`} onClick={() => setClicks((c) => c + 1)}>
        {clicks}/{mountedAs}
      </button>
    </section>
  );
}

const content: RefObject<HTMLElement | null> = { current: null };

function show(page: string, scope = 's1', userId: string | null = 'u1') {
  act(() =>
    view.root.render(
      <main ref={(el) => void (content.current = el)}>
        <PageKeepAlive page={page} userId={userId} scope={scope} business={scope} content={content} render={(id) => <TestPage id={id} />} />
      </main>,
    ),
  );
}

const slots = () => Array.from(view.host.querySelectorAll('[data-panel-slot]')).map((el) => el.getAttribute('data-panel-slot'));
const cover = () => view.host.querySelector<HTMLElement>('[data-panel-cover]')!;
const tick = (ms: number) => act(() => void vi.advanceTimersByTime(ms));

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  clearSnapshots();
  loading.clear();
  mounts.clear();
  vi.mocked(revalidateAll).mockClear();
});
afterEach(() => {
  vi.useRealTimers();
});

const view = rootPerTest();

describe('kept pages', () => {
  it('keeps the last eight of nine pages with their state, and only the shown one after a scope change', () => {
    const pages = ['p1', 'p2', 'p3', 'p4', 'p5', 'p6', 'p7', 'p8', 'p9'];
    show('p1');
    act(() => view.host.querySelector<HTMLButtonElement>('[data-testid="count-p1"]')!.click());
    show('p2');
    show('p1');
    expect(view.host.querySelector('[data-testid="count-p1"]')!.textContent).toBe('1/1');
    pages.slice(1).forEach((p) => show(p));
    expect(slots()).toEqual(['p2', 'p3', 'p4', 'p5', 'p6', 'p7', 'p8', 'p9']);
    show('p1');
    expect(view.host.querySelector('[data-testid="count-p1"]')!.textContent).toBe('0/2');
    show('p5', 's2');
    expect(slots()).toEqual(['p5']);
  });

  it('revalidates a page shown again only when a realtime event came while it was hidden', () => {
    show('siparisler');
    show('dashboard');
    show('siparisler');
    expect(revalidateAll).not.toHaveBeenCalled();
    show('dashboard');
    tick(5);
    act(() => void window.dispatchEvent(new CustomEvent('socket:new-order', { detail: { id: 1 } })));
    tick(5);
    show('siparisler');
    expect(revalidateAll).toHaveBeenCalledTimes(1);
    show('dashboard');
    expect(revalidateAll).toHaveBeenCalledTimes(1);
  });
});

describe('snapshots of the shown page', () => {
  const stored = (page: string, sig = '@default') => localStorage.getItem(`${SNAPSHOT_PREFIX}u1|s1|${page}|${sig}`);

  it('saves a loaded page under its tab signature and "@default", never while it loads', () => {
    loading.set('raporlar', true);
    show('raporlar');
    tick(10_000);
    expect(stored('raporlar')).toBeNull();
    loading.set('raporlar', false);
    show('dashboard');
    show('raporlar'); // shown again, still the first load's page object
    tick(10_000);
    show('kampanyalar');
    tick(10_000);
    expect(stored('kampanyalar')).toMatch(/^\d+\n<section><h2>kampanyalar<\/h2>/);
    expect(stored('kampanyalar', '-')).toBe(stored('kampanyalar'));
  });

  it.each([
    ['raporlar', true],
    ['ayarlar', false],
  ])('a stored snapshot covers the first, still loading visit of %s: %s', (page, covered) => {
    localStorage.setItem(`${SNAPSHOT_PREFIX}u1|s1|${page}|@default`, '5\n<p class="old">eski</p><img src=x onerror="window.hit=1">');
    loading.set(page, true);
    show(page);
    expect(cover().style.display).toBe(covered ? 'block' : 'none');
    if (!covered) return;
    expect(cover().innerHTML).toBe('<p class="old">eski</p><img src="x">');
    expect((window as { hit?: number }).hit).toBeUndefined();
  });

  it('takes the cover away after 5 s of loading, or after two clean checks in a row', () => {
    localStorage.setItem(`${SNAPSHOT_PREFIX}u1|s1|raporlar|@default`, '5\n<p>eski</p>');
    loading.set('raporlar', true);
    show('raporlar');
    tick(4_900);
    expect(cover().style.display).toBe('block');
    tick(100);
    expect(cover().style.display).toBe('none');
    expect(cover().innerHTML).toBe('');

    localStorage.setItem(`${SNAPSHOT_PREFIX}u1|s1|kampanyalar|@default`, '5\n<p>eski</p>');
    loading.set('kampanyalar', true);
    show('kampanyalar');
    tick(1_000);
    loading.set('kampanyalar', false);
    show('kampanyalar');
    tick(100);
    expect(cover().style.display).toBe('block');
    tick(100);
    expect(cover().style.display).toBe('none');
  });
});

// A page with two tabs; the one chosen loads its part while the tabs stay.
// "Yenile" (no tab) loads the chosen part again.
const tabLoading = new Map<string, boolean>();
function TabbedPage() {
  const [tab, setTab] = useState('gunluk');
  const [, setRound] = useState(0);
  return (
    <section>
      <div role="tablist">
        {['gunluk', 'aylik'].map((value) => (
          <button
            key={value}
            type="button"
            role="tab"
            aria-selected={tab === value}
            data-scroll-item={value}
            onClick={() => setTab(value)}
          >
            {value}
          </button>
        ))}
      </div>
      <button type="button" data-testid="reload" onClick={() => setRound((n) => n + 1)}>
        Yenile
      </button>
      {tabLoading.get(tab) ? <div data-route-loading="tab">…</div> : <p>{tab} rakamları</p>}
    </section>
  );
}

describe('snapshots around dialogs and tabs', () => {
  const stored = (page: string, sig = '@default') => localStorage.getItem(`${SNAPSHOT_PREFIX}u1|s1|${page}|${sig}`);

  it('takes no snapshot while a dialog is open, and one once it is closed', async () => {
    const dialog = document.createElement('div');
    dialog.setAttribute('role', 'dialog');
    dialog.textContent = 'Müşteri: Ayşe Yılmaz, 0532 000 00 00';
    document.body.append(dialog);
    show('kampanyalar');
    await act(async () => view.host.querySelector<HTMLButtonElement>('[data-testid="count-kampanyalar"]')!.click());
    tick(10_000);
    expect(stored('kampanyalar')).toBeNull();
    expect(stored('kampanyalar', '-')).toBeNull();

    dialog.remove();
    await act(async () => view.host.querySelector<HTMLButtonElement>('[data-testid="count-kampanyalar"]')!.click());
    tick(10_000);
    expect(stored('kampanyalar', '-')).toMatch(/>2\/1<\/button>/);
  });

  it('holds a due save while keys are typed and runs it once the browser is idle', async () => {
    const idle: (() => void)[] = [];
    vi.stubGlobal('requestIdleCallback', (run: () => void) => idle.push(run));
    vi.stubGlobal('cancelIdleCallback', () => {});
    try {
      show('kampanyalar');
      const button = () => view.host.querySelector<HTMLButtonElement>('[data-testid="count-kampanyalar"]')!;
      await act(async () => button().click());
      // Typing for longer than a burst of changes may last: nothing is saved between keystrokes.
      for (let t = 0; t < 12_000; t += 300) {
        content.current!.dispatchEvent(new KeyboardEvent('keydown', { key: 'a', bubbles: true }));
        if (t % 1_200 === 0) await act(async () => button().click());
        tick(300);
      }
      expect(idle).toHaveLength(0);
      expect(stored('kampanyalar', '-')).toBeNull();

      tick(1_000);
      expect(idle).toHaveLength(1);
      expect(stored('kampanyalar', '-')).toBeNull();
      act(() => idle[0]());
      expect(stored('kampanyalar', '-')).toMatch(/>11\/1<\/button>/);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  function showTabbed() {
    act(() =>
      view.root.render(
        <main ref={(el) => void (content.current = el)}>
          <PageKeepAlive page="raporlar" userId="u1" scope="s1" business="b1" content={content} render={() => <TabbedPage />} />
        </main>,
      ),
    );
  }

  it.each([
    ['a click on the tab covers its loading part with its snapshot', true],
    ['a part loading again long after the tab click is not covered', false],
  ])('%s', async (_name, byClick) => {
    tabLoading.clear();
    localStorage.setItem(`${SNAPSHOT_PREFIX}u1|s1|raporlar|aylik`, '5\n<p>aylık rakamlar (eski)</p>');
    showTabbed();
    tick(2_000);
    expect(cover().style.display).toBe('none');
    const tab = view.host.querySelector<HTMLButtonElement>('[data-scroll-item="aylik"]')!;
    if (byClick) {
      tabLoading.set('aylik', true);
      await act(async () => tab.click());
    } else {
      await act(async () => tab.click());
      tick(1_000);
      tabLoading.set('aylik', true);
      await act(async () => view.host.querySelector<HTMLButtonElement>('[data-testid="reload"]')!.click());
    }
    expect(cover().style.display).toBe(byClick ? 'block' : 'none');
    if (byClick) expect(cover().textContent).toBe('aylık rakamlar (eski)');
  });
});
