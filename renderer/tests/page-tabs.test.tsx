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
