// @vitest-environment jsdom
// The tab strip's highlight and scrolling, with a small stand-in for layout:
// every tab is 100 px wide, the strip shows 250 px of them.
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import PageTabs, { type PageTabItem } from '@/components/PageTabs';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const TAB = 100;
const VIEW = 250;
const scrolled = new WeakMap<Element, number>();

function tabIndex(el: HTMLElement): number {
  return [...(el.parentElement?.querySelectorAll('[role="tab"]') ?? [])].indexOf(el);
}

function layout(name: string, get: (el: HTMLElement) => number) {
  Object.defineProperty(HTMLElement.prototype, name, { configurable: true, get() { return get(this); } });
}

/** Fake size observers: each reports its elements once when it starts, as browsers do. */
class FakeResizeObserver {
  static all: FakeResizeObserver[] = [];
  targets: Element[] = [];
  constructor(private readonly report: (entries: Array<{ target: Element; contentRect: { width: number; height: number } }>) => void) {
    FakeResizeObserver.all.push(this);
  }
  observe(target: Element) {
    this.targets.push(target);
    queueMicrotask(() => this.fire(target, 0));
  }
  disconnect() {
    this.targets = [];
  }
  fire(target: Element, grow: number) {
    if (!this.targets.includes(target)) return;
    this.report([{ target, contentRect: { width: (target.getAttribute('role') === 'tab' ? TAB : VIEW) + grow, height: 30 } }]);
  }
}

const items = (): PageTabItem[] => ['a', 'b', 'c', 'd', 'e', 'f'].map((v) => ({ value: v, label: v.toUpperCase() }));

let root: Root;
let box: HTMLDivElement;

function render(value: string, list = items()) {
  act(() => root.render(<PageTabs items={list} value={value} onValueChange={() => {}} />));
}

const strip = () => box.querySelector<HTMLElement>('[role="tablist"]')!;
const highlight = () => strip().querySelector<HTMLElement>('span[aria-hidden]')!;

async function settle(ms = 300) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame', 'performance'] });
  FakeResizeObserver.all = [];
  vi.stubGlobal('ResizeObserver', FakeResizeObserver);
  layout('offsetLeft', (el) => (el.getAttribute('role') === 'tab' ? tabIndex(el) * TAB : 0));
  layout('offsetWidth', (el) => (el.getAttribute('role') === 'tab' ? TAB : 0));
  layout('offsetTop', () => 0);
  layout('offsetHeight', () => 30);
  layout('clientWidth', (el) => (el.getAttribute('role') === 'tablist' ? VIEW : 0));
  layout('scrollWidth', (el) => (el.getAttribute('role') === 'tablist' ? el.querySelectorAll('[role="tab"]').length * TAB : 0));
  Object.defineProperty(Element.prototype, 'scrollLeft', {
    configurable: true,
    get() { return scrolled.get(this) ?? 0; },
    set(v: number) { scrolled.set(this, v); },
  });
  box = document.createElement('div');
  document.body.append(box);
  root = createRoot(box);
});

afterEach(() => {
  act(() => root.unmount());
  box.remove();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('PageTabs', () => {
  it('slides the highlight to a new tab through size reports and scroll steps', async () => {
    render('a');
    await settle();
    render('b');
    // What happens during the slide: observers report, the strip scrolls.
    for (const ro of FakeResizeObserver.all) ro.targets.forEach((t) => ro.fire(t, 0));
    act(() => strip().dispatchEvent(new Event('scroll')));
    await act(async () => {
      await Promise.resolve();
    });
    expect(highlight().style.transition).toContain('transform 220ms');
    expect(highlight().style.transform).toBe(`translateX(${TAB}px)`);
  });

  it('places the highlight at once when a size really changes', async () => {
    render('a');
    await settle();
    render('b');
    const ro = FakeResizeObserver.all.at(-1)!;
    act(() => ro.fire(strip(), 40));
    expect(highlight().style.transition).toBe('none');
  });

  it('brings a tab into view on selection only, not on a new items array', async () => {
    render('a');
    await settle();
    render('f');
    await settle();
    expect(strip().scrollLeft).toBe(6 * TAB - VIEW); // the end of the strip
    // The user scrolls back to the start; the page re-renders with fresh items.
    act(() => {
      strip().scrollLeft = 0;
      strip().dispatchEvent(new Event('scroll'));
    });
    render('f', items());
    await settle();
    expect(strip().scrollLeft).toBe(0);
    expect(highlight().style.transform).toBe(`translateX(${5 * TAB}px)`);
  });
});

describe('PageTabs edge cases', () => {
  function renderTracked(value: string, list = items()) {
    const chosen: string[] = [];
    act(() => root.render(<PageTabs items={list} value={value} onValueChange={(v) => chosen.push(v)} />));
    return chosen;
  }
  const tab = (v: string) => strip().querySelector<HTMLElement>(`[role="tab"][data-value="${v}"]`)!;
  const pointer = (type: string, clientX: number) => {
    const e = new MouseEvent(type, { bubbles: true, clientX, button: 0 });
    Object.defineProperty(e, 'pointerType', { value: 'mouse' });
    Object.defineProperty(e, 'pointerId', { value: 1 });
    act(() => strip().dispatchEvent(e));
  };

  it.each([
    [4, ['b'], 0],
    [6, [], 6],
  ])('a mouse press that moves %i px and is released selects %j and scrolls %i px', async (moved, chosenTabs, scrolledBy) => {
    const chosen = renderTracked('a');
    await settle();
    strip().scrollLeft = 20;
    // The pointer is captured by the strip; the release clicks what lies under it.
    vi.stubGlobal('document', Object.assign(document, { elementFromPoint: () => tab('b') }));
    pointer('pointerdown', 150);
    pointer('pointermove', 150 - moved);
    pointer('pointerup', 150 - moved);
    expect(chosen).toEqual(chosenTabs);
    expect(strip().scrollLeft).toBe(20 + scrolledBy);
  });

  it('ArrowRight on the last tab selects the first, ArrowLeft on the first the last', async () => {
    const chosen = renderTracked('f');
    await settle();
    act(() => tab('f').dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true })));
    expect(chosen).toEqual(['a']);
    expect(document.activeElement).toBe(tab('a'));
    const back = renderTracked('a');
    act(() => tab('a').dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowLeft', bubbles: true })));
    expect(back).toEqual(['f']);
  });

  it('with all tabs fitting shows no fade and no all-tabs button, and leaves the wheel to the page', async () => {
    renderTracked('a', items().slice(0, 2));
    await settle();
    expect(box.querySelector('[data-all-tabs]')).toBeNull();
    expect(box.querySelectorAll('.bg-gradient-to-r, .bg-gradient-to-l')).toHaveLength(0);
    const wheel = new WheelEvent('wheel', { deltaY: 80, bubbles: true, cancelable: true });
    act(() => strip().dispatchEvent(wheel));
    expect(wheel.defaultPrevented).toBe(false);
    expect(strip().scrollLeft).toBe(0);

    // The same strip with six tabs overflows: both appear.
    renderTracked('a');
    for (const ro of FakeResizeObserver.all) ro.targets.forEach((t) => ro.fire(t, 0));
    await settle();
    expect(box.querySelector('[data-all-tabs]')).not.toBeNull();
    expect(box.querySelectorAll('.bg-gradient-to-l')).toHaveLength(1);
  });

  it('with reduced motion, selecting a far tab jumps the strip and the highlight at once', async () => {
    vi.stubGlobal('matchMedia', (q: string) => ({ matches: q.includes('reduce'), media: q, addEventListener() {}, removeEventListener() {} }));
    renderTracked('a');
    await settle();
    renderTracked('f');
    await act(async () => {
      await Promise.resolve();
    });
    expect(strip().scrollLeft).toBe(6 * TAB - VIEW);
    expect(highlight().style.transition).toBe('none');
    expect(highlight().style.transform).toBe(`translateX(${5 * TAB}px)`);
  });

  it('lays a copy of the labels over the strip, clipped to the highlight', async () => {
    renderTracked('c');
    await settle();
    const copy = strip().querySelector<HTMLElement>('[data-tab-labels-copy]')!;
    expect(copy.textContent).toBe('ABCDEF');
    expect(copy.style.clipPath).toBe(`inset(0px calc(100% - ${3 * TAB}px) calc(100% - 30px) ${2 * TAB}px round var(--radius-lg, 8px))`);
    // Under the highlight the strip's own label keeps its colour; the copy supplies the light one.
    expect(tab('c').className).not.toContain('text-primary-foreground');
  });
});
