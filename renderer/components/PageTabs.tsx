import { LayoutGrid, type LucideIcon } from 'lucide-react';
import { Check } from '@/lib/frameIcons';
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { usePopoverDismiss } from '@/lib/popover';
import { useTexts } from '@/lib/texts';

export interface PageTabItem {
  value: string;
  label: string;
  icon?: LucideIcon;
  badge?: ReactNode;
  onboardingId?: string;
}

export interface PageTabsProps {
  items: PageTabItem[];
  value: string;
  onValueChange: (value: string) => void;
  sticky?: boolean;
  stickyVariant?: 'panel';
  fullBleed?: boolean;
  stickyStack?: boolean;
  idPrefix?: string;
  className?: string;
  allTabsLabel?: string;
  allTabsTitle?: string;
  /** Marks the whole strip for the guided tours. */
  onboardingId?: string;
}

const MOVE_MS = 220;
const EDGE = 28;
const DRAG_PX = 5;

export function tabPanelProps(idPrefix: string, value: string) {
  return {
    role: 'tabpanel' as const,
    id: `${idPrefix}-panel-${value}`,
    'aria-labelledby': `${idPrefix}-tab-${value}`,
    tabIndex: 0,
  };
}

const reducedMotion = () =>
  typeof window !== 'undefined' && window.matchMedia?.('(prefers-reduced-motion: reduce)').matches === true;

const easeOutCubic = (t: number) => 1 - (1 - t) ** 3;

interface Box {
  left: number;
  width: number;
  height: number;
  top: number;
}

export default function PageTabs({
  items,
  value,
  onValueChange,
  sticky = false,
  stickyVariant,
  fullBleed = false,
  stickyStack = false,
  idPrefix,
  className = '',
  allTabsLabel,
  allTabsTitle,
  onboardingId,
}: PageTabsProps) {
  const { t } = useTexts();
  const strip = useRef<HTMLDivElement>(null);
  const wrapper = useRef<HTMLDivElement>(null);
  const tabs = useRef(new Map<string, HTMLButtonElement>());
  const [box, setBox] = useState<Box | null>(null);
  const [animate, setAnimate] = useState(false);
  const [overflow, setOverflow] = useState({ over: false, start: true, end: true });
  const [menuOpen, setMenuOpen] = useState(false);
  const allTabs = useRef<HTMLDivElement>(null);
  const scrollRun = useRef<{ target: number; frame: number } | null>(null);
  const placedOnce = useRef(false);
  const lastValue = useRef<string | null>(null);
  const press = useRef<{ x: number; scroll: number; dragging: boolean; id: number } | null>(null);
  const [dragging, setDragging] = useState(false);

  const itemsKey = items.map((i) => i.value).join('\u0000');

  // Scrolling moves only the fades: the highlight lives inside the scrolled
  // content, so it follows a scroll by itself and a slide in progress runs on.
  const measureOverflow = useCallback(() => {
    const el = strip.current;
    if (!el) return;
    setOverflow({
      over: el.scrollWidth - el.clientWidth > 1,
      start: el.scrollLeft <= 1,
      end: el.scrollWidth - el.clientWidth - el.scrollLeft < 1,
    });
  }, []);

  const placeHighlight = useCallback((withAnimation: boolean) => {
    measureOverflow();
    const tab = tabs.current.get(value);
    if (!tab) return;
    setAnimate(withAnimation && placedOnce.current && !reducedMotion());
    setBox({ left: tab.offsetLeft, top: tab.offsetTop, width: tab.offsetWidth, height: tab.offsetHeight });
    placedOnce.current = true;
  }, [value, measureOverflow]);
  const placeRef = useRef(placeHighlight);
  placeRef.current = placeHighlight;

  const scrollTo = useCallback((target: number, smooth: boolean) => {
    const el = strip.current;
    if (!el) return;
    const max = Math.max(0, el.scrollWidth - el.clientWidth);
    const to = Math.min(max, Math.max(0, target));
    if (scrollRun.current && Math.abs(scrollRun.current.target - to) < 1) return;
    if (scrollRun.current) cancelAnimationFrame(scrollRun.current.frame);
    scrollRun.current = null;
    const from = el.scrollLeft;
    if (!smooth || Math.abs(to - from) < 1 || reducedMotion()) {
      el.scrollLeft = to;
      measureOverflow();
      return;
    }
    const started = performance.now();
    el.style.scrollBehavior = 'auto';
    el.style.scrollSnapType = 'none';
    const step = (now: number) => {
      const p = Math.min(1, (now - started) / MOVE_MS);
      el.scrollLeft = from + (to - from) * easeOutCubic(p);
      measureOverflow();
      if (p < 1) scrollRun.current = { target: to, frame: requestAnimationFrame(step) };
      else {
        scrollRun.current = null;
        el.style.scrollBehavior = '';
        el.style.scrollSnapType = '';
      }
    };
    scrollRun.current = { target: to, frame: requestAnimationFrame(step) };
  }, [measureOverflow]);

  // A new selection slides the highlight and brings the tab into view; a new
  // items array with the same tabs does neither.
  useLayoutEffect(() => {
    const el = strip.current;
    const tab = tabs.current.get(value);
    placeHighlight(true);
    if (!el || !tab) return;
    const margin = el.scrollWidth - el.clientWidth > 1 ? EDGE : 0;
    const first = lastValue.current === null;
    const same = lastValue.current === value && !scrollRun.current;
    lastValue.current = value;
    const left = tab.offsetLeft;
    const right = left + tab.offsetWidth;
    if (left - margin < el.scrollLeft) scrollTo(left - margin, !(first || same));
    else if (right + margin > el.scrollLeft + el.clientWidth) scrollTo(right + margin - el.clientWidth, !(first || same));
    // eslint-disable-next-line react-hooks/exhaustive-deps -- selection alone brings a tab into view.
  }, [value]);

  // Other tabs in the strip: the highlight moves to where the selected one now is.
  const firstItems = useRef(true);
  useLayoutEffect(() => {
    if (firstItems.current) {
      firstItems.current = false;
      return;
    }
    placeRef.current(false);
  }, [itemsKey]);

  // Changes of size re-place the highlight at once; the observer's first report
  // of each element is no change.
  useEffect(() => {
    const el = strip.current;
    if (!el || typeof ResizeObserver === 'undefined') return;
    const sizes = new WeakMap<Element, string>();
    const ro = new ResizeObserver((entries) => {
      let changed = false;
      for (const entry of entries) {
        const size = `${entry.contentRect.width}x${entry.contentRect.height}`;
        const before = sizes.get(entry.target);
        sizes.set(entry.target, size);
        if (before !== undefined && before !== size) changed = true;
      }
      if (!changed) return;
      placeRef.current(false);
      if (stickyStack && wrapper.current) {
        document.documentElement.style.setProperty('--stacked-subbar-h', `${wrapper.current.offsetHeight}px`);
      }
    });
    ro.observe(el);
    tabs.current.forEach((tab) => ro.observe(tab));
    if (stickyStack && wrapper.current) {
      document.documentElement.style.setProperty('--stacked-subbar-h', `${wrapper.current.offsetHeight}px`);
    }
    return () => ro.disconnect();
  }, [itemsKey, stickyStack]);

  useEffect(() => {
    const el = strip.current;
    if (!el) return;
    const onWheel = (e: WheelEvent) => {
      if (el.scrollWidth - el.clientWidth <= 1 || e.deltaX !== 0 || e.deltaY === 0) return;
      e.preventDefault();
      el.scrollLeft += e.deltaY;
      measureOverflow();
    };
    el.addEventListener('wheel', onWheel, { passive: false });
    return () => el.removeEventListener('wheel', onWheel);
  }, [measureOverflow]);

  usePopoverDismiss(menuOpen, allTabs, () => setMenuOpen(false));

  const select = (v: string, focus: boolean) => {
    onValueChange(v);
    if (focus) tabs.current.get(v)?.focus({ preventScroll: true });
  };

  const onKeyDown = (e: React.KeyboardEvent) => {
    const at = items.findIndex((i) => i.value === value);
    let next: number | null = null;
    if (e.key === 'ArrowRight') next = (at + 1) % items.length;
    else if (e.key === 'ArrowLeft') next = (at - 1 + items.length) % items.length;
    else if (e.key === 'Home') next = 0;
    else if (e.key === 'End') next = items.length - 1;
    if (next === null || items.length === 0) return;
    e.preventDefault();
    select(items[next].value, true);
  };

  const onPointerDown = (e: React.PointerEvent) => {
    if (e.pointerType !== 'mouse' || e.button !== 0 || !strip.current) return;
    strip.current.setPointerCapture?.(e.pointerId);
    press.current = { x: e.clientX, scroll: strip.current.scrollLeft, dragging: false, id: e.pointerId };
  };
  const onPointerMove = (e: React.PointerEvent) => {
    const p = press.current;
    if (!p || !strip.current) return;
    const dx = e.clientX - p.x;
    if (!p.dragging && Math.abs(dx) > DRAG_PX) {
      p.dragging = true;
      setDragging(true);
    }
    if (p.dragging) {
      strip.current.scrollLeft = p.scroll - dx;
      measureOverflow();
    }
  };
  const endPress = (e: React.PointerEvent, click: boolean) => {
    const p = press.current;
    press.current = null;
    setDragging(false);
    if (!p) return;
    strip.current?.releasePointerCapture?.(p.id);
    if (p.dragging || !click) return;
    // The capture sent the press to the strip: click what lies under the pointer.
    const under = document.elementFromPoint(e.clientX, e.clientY);
    const target = under?.closest?.('button, a, [role="tab"]') as HTMLElement | null;
    target?.click();
  };

  const selectedIndex = items.findIndex((i) => i.value === value);
  const tabId = (v: string) => (idPrefix ? `${idPrefix}-tab-${v}` : undefined);
  const panelId = (v: string) => (idPrefix ? `${idPrefix}-panel-${v}` : undefined);
  const transition = animate ? `transform ${MOVE_MS}ms ease-out, width ${MOVE_MS}ms ease-out, clip-path ${MOVE_MS}ms ease-out` : 'none';

  const stickyClass = sticky
    ? stickyVariant === 'panel'
      ? `sticky top-0 z-[9] bg-background ${fullBleed ? 'border-b border-border' : ''}`
      : 'sticky top-0 bg-background'
    : '';
  const gutterStyle =
    sticky && stickyVariant === 'panel'
      ? {
          marginInline: 'calc(-1 * var(--panel-gutter, 1.5rem))',
          paddingInline: fullBleed ? '0.5rem' : 'var(--panel-gutter, 1.5rem)',
        }
      : undefined;

  return (
    <div ref={wrapper} className={`${stickyClass} ${className}`} style={gutterStyle} data-testid="page-tabs" data-onboarding-id={onboardingId}>
      <div className="flex items-center gap-2">
        <div className="relative min-w-0 flex-1 rounded-lg border border-border bg-card p-1">
          <div
            ref={strip}
            role="tablist"
            className={`relative flex gap-1 overflow-x-auto [scrollbar-width:none] [&::-webkit-scrollbar]:hidden ${dragging ? 'dragging select-none' : ''}`}
            onKeyDown={onKeyDown}
            onScroll={measureOverflow}
            onPointerDown={onPointerDown}
            onPointerMove={onPointerMove}
            onPointerUp={(e) => endPress(e, true)}
            onPointerCancel={(e) => endPress(e, false)}
            onLostPointerCapture={() => {
              press.current = null;
              setDragging(false);
            }}
            onDragStart={(e) => e.preventDefault()}
          >
            {box && (
              <span
                aria-hidden
                className="pointer-events-none absolute left-0 rounded-lg bg-primary"
                style={{
                  top: box.top,
                  height: box.height,
                  width: box.width,
                  transform: `translateX(${box.left}px)`,
                  transition,
                }}
              />
            )}
            {items.map((item, i) => {
              const selected = item.value === value;
              const Icon = item.icon;
              return (
                <button
                  key={item.value}
                  ref={(el) => {
                    if (el) tabs.current.set(item.value, el);
                    else tabs.current.delete(item.value);
                  }}
                  type="button"
                  role="tab"
                  id={tabId(item.value)}
                  aria-controls={panelId(item.value)}
                  aria-selected={selected}
                  tabIndex={selected ? 0 : -1}
                  title={item.label}
                  data-onboarding-id={item.onboardingId}
                  data-value={item.value}
                  data-scroll-item={item.value}
                  className={`relative z-[1] flex shrink-0 items-center gap-1.5 rounded-lg border px-2.5 py-1.5 text-sm ${
                    selected
                      ? `border-transparent font-medium ${box ? 'bg-transparent text-muted-foreground' : 'bg-primary text-primary-foreground'}`
                      : 'border-border text-muted-foreground hover:bg-muted dark:hover:bg-white/8'
                  }`}
                  style={{ transition: selectedIndex === i ? 'none' : undefined }}
                  onClick={() => select(item.value, false)}
                >
                  {Icon && <Icon size={14} aria-hidden />}
                  <span className="max-w-48 truncate">{item.label}</span>
                  {item.badge}
                </button>
              );
            })}
            {box && (
              // The labels again, in the highlight's text colour and clipped to it, so
              // that a label turns light exactly where the sliding highlight covers it.
              <div
                aria-hidden
                data-tab-labels-copy
                className="pointer-events-none absolute left-0 top-0 z-[2] flex w-max gap-1 text-primary-foreground"
                style={{
                  clipPath: `inset(${box.top}px calc(100% - ${box.left + box.width}px) calc(100% - ${box.top + box.height}px) ${box.left}px round var(--radius-lg, 8px))`,
                  transition,
                }}
              >
                {items.map((item) => {
                  const Icon = item.icon;
                  return (
                    <span
                      key={item.value}
                      className={`flex shrink-0 items-center gap-1.5 rounded-lg border border-transparent px-2.5 py-1.5 text-sm ${item.value === value ? 'font-medium' : ''}`}
                    >
                      {Icon && <Icon size={14} aria-hidden />}
                      <span className="max-w-48 truncate">{item.label}</span>
                      {item.badge}
                    </span>
                  );
                })}
              </div>
            )}
          </div>
          {overflow.over && !overflow.start && (
            <span aria-hidden className="pointer-events-none absolute inset-y-0 left-0 w-7 rounded-l-lg bg-gradient-to-r from-card to-transparent" />
          )}
          {overflow.over && !overflow.end && (
            <span aria-hidden className="pointer-events-none absolute inset-y-0 right-0 w-7 rounded-r-lg bg-gradient-to-l from-card to-transparent" />
          )}
        </div>
        {overflow.over && (
          <div ref={allTabs} className="relative" data-all-tabs>
            <button
              type="button"
              className="flex items-center gap-1.5 rounded-full border border-border bg-card px-3 py-1.5 text-sm"
              aria-label={allTabsTitle ?? t.common.allTabs}
              aria-expanded={menuOpen}
              onClick={() => setMenuOpen((v) => !v)}
            >
              <LayoutGrid size={14} aria-hidden />
              {allTabsLabel ?? t.common.all}
            </button>
            {menuOpen && (
              <ul className="absolute right-0 top-10 z-50 max-h-80 w-56 overflow-y-auto rounded-md border border-border bg-popover p-1 text-popover-foreground shadow-lg" role="menu">
                {items.map((item) => {
                  const Icon = item.icon;
                  return (
                    <li key={item.value}>
                      <button
                        type="button"
                        role="menuitemradio"
                        aria-checked={item.value === value}
                        className="flex w-full items-center gap-2 rounded px-2 py-1.5 text-left text-sm hover:bg-muted"
                        onClick={() => {
                          select(item.value, false);
                          setMenuOpen(false);
                        }}
                      >
                        {Icon && <Icon size={14} aria-hidden />}
                        <span className="flex-1 truncate">{item.label}</span>
                        {item.badge}
                        {item.value === value && <Check size={14} aria-hidden />}
                      </button>
                    </li>
                  );
                })}
              </ul>
            )}
          </div>
        )}
      </div>
    </div>
  );
}
