// The tour's step on screen: a dark backdrop, a frame around the step's
// marked element and a card under it. Loaded only when a tour opens.
import { X } from '@/lib/frameIcons';
import { useEffect, useId, useLayoutEffect, useMemo, useRef, useState, type CSSProperties } from 'react';
import { openRoute } from '@/lib/door';
import { pushEscape } from '@/lib/navigation';
import { pageTextsFor } from '@/lib/pageTexts';
import { useTexts } from '@/lib/texts';
import { useTour } from '@/lib/tour-context';
import tourTexts from '@/lib/tour-texts';
import { tourLayout, type CardSize, type Rect } from '@/lib/tour-placement';
import { stepCounter, tourSteps, type TourStep } from '@/lib/tours';

export const MEASURE_DELAY_MS = 280;

const FOCUSABLE = 'button:not([disabled]), [tabindex]:not([tabindex="-1"])';

interface Found {
  mark: string | null;
  rect: Rect | null;
}

/** The first shown element marked with the step's target or one of its fallbacks. */
function locate(step: TourStep): { mark: string; el: HTMLElement } | null {
  // Pages kept alive in the background are in the document but not shown.
  const shown = [...document.querySelectorAll<HTMLElement>('[data-onboarding-id]')].filter(
    (el) => el.getClientRects().length > 0,
  );
  for (const mark of [step.targetId, ...step.fallbackTargetIds]) {
    const el = mark ? shown.find((e) => e.getAttribute('data-onboarding-id') === mark) : undefined;
    if (el) return { mark, el };
  }
  return null;
}

function rectOf(el: HTMLElement): Rect {
  const r = el.getBoundingClientRect();
  return { top: r.top, left: r.left, width: r.width, height: r.height };
}

function sameFound(a: Found, b: Found): boolean {
  if (a.mark !== b.mark) return false;
  if (!a.rect || !b.rect) return a.rect === b.rect;
  return a.rect.top === b.rect.top && a.rect.left === b.rect.left && a.rect.width === b.rect.width && a.rect.height === b.rect.height;
}

function shades(f: Rect): CSSProperties[] {
  const bottom = f.top + f.height;
  return [
    { top: 0, left: 0, right: 0, height: f.top },
    { top: bottom, left: 0, right: 0, bottom: 0 },
    { top: f.top, left: 0, width: f.left, height: f.height },
    { top: f.top, left: f.left + f.width, right: 0, height: f.height },
  ];
}

export default function TourCard() {
  const tour = useTour();
  const { language } = useTexts();
  const p = pageTextsFor(tourTexts, language);
  const steps = useMemo(() => tourSteps(tour.activeTour, language), [tour.activeTour, language]);
  const index = Math.min(tour.stepIndex, steps.length - 1);
  const step = steps[index];
  const last = index === steps.length - 1;
  const stepKey = `${tour.activeTour}|${index}`;
  const [found, setFound] = useState<(Found & { key: string }) | null>(null);
  const [view, setView] = useState(() => ({ width: window.innerWidth, height: window.innerHeight }));
  const card = useRef<HTMLDivElement>(null);
  const [cardSize, setCardSize] = useState<CardSize | undefined>(undefined);
  const primary = useRef<HTMLButtonElement>(null);
  const titleId = useId();
  const textId = useId();
  const stepRef = useRef(step);
  stepRef.current = step;

  // Open the step's page, then find its element once the page had time to draw.
  // A page still loading by then draws its parts later: the frame follows.
  useEffect(() => {
    const shown = stepRef.current;
    if (!shown) return;
    if (shown.routePath) void openRoute(shown.routePath, shown.query ?? {});
    let ready = false;
    let lastMark: string | null | undefined;
    let pending = 0;
    const update = () => {
      if (!ready) return;
      const hit = locate(shown);
      if (hit && hit.mark !== lastMark) hit.el.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      lastMark = hit?.mark ?? null;
      const next: Found = { mark: lastMark, rect: hit ? rectOf(hit.el) : null };
      const { innerWidth: width, innerHeight: height } = window;
      setView((v) => (v.width === width && v.height === height ? v : { width, height }));
      setFound((prev) => (prev && prev.key === stepKey && sameFound(prev, next) ? prev : { key: stepKey, ...next }));
    };
    const soon = () => {
      if (!ready || pending) return;
      pending = requestAnimationFrame(() => {
        pending = 0;
        update();
      });
    };
    const observer = new MutationObserver(soon);
    const timer = setTimeout(() => {
      ready = true;
      update();
      observer.observe(document.body, {
        childList: true,
        subtree: true,
        attributes: true,
        attributeFilter: ['hidden', 'style', 'data-onboarding-id'],
      });
    }, MEASURE_DELAY_MS);
    window.addEventListener('resize', update);
    window.addEventListener('scroll', update, true);
    return () => {
      clearTimeout(timer);
      cancelAnimationFrame(pending);
      observer.disconnect();
      window.removeEventListener('resize', update);
      window.removeEventListener('scroll', update, true);
    };
  }, [stepKey]);

  const { closeTour } = tour;
  // The tour lies under the dialogs: Escape in the consent dialog above it must not close it.
  useEffect(() => pushEscape(closeTour, { beneath: true }), [closeTour]);

  // The focus stays in the card while the tour is open; a dialog above it keeps its own.
  useEffect(() => {
    primary.current?.focus({ preventScroll: true });
  }, [stepKey]);
  useEffect(() => {
    const box = card.current;
    if (!box) return;
    const items = () => [...box.querySelectorAll<HTMLElement>(FOCUSABLE)];
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Tab') return;
      const list = items();
      if (list.length === 0) return;
      const at = list.indexOf(document.activeElement as HTMLElement);
      const next = e.shiftKey ? (at <= 0 ? list.length - 1 : at - 1) : at === list.length - 1 ? 0 : at + 1;
      e.preventDefault();
      list[next].focus();
    };
    const onFocusIn = (e: FocusEvent) => {
      const target = e.target as HTMLElement | null;
      if (!target || box.contains(target) || target.closest?.('[role="dialog"], [role="alertdialog"]')) return;
      (primary.current ?? box).focus({ preventScroll: true });
    };
    box.addEventListener('keydown', onKey);
    document.addEventListener('focusin', onFocusIn);
    return () => {
      box.removeEventListener('keydown', onKey);
      document.removeEventListener('focusin', onFocusIn);
    };
  }, []);

  // The card's own size decides whether it fits beside its target; texts differ per step.
  useLayoutEffect(() => {
    const box = card.current;
    if (!box) return;
    const measure = () => {
      const width = box.offsetWidth;
      const height = box.offsetHeight;
      setCardSize((s) => (s && s.width === width && s.height === height ? s : { width, height }));
    };
    measure();
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    observer?.observe(box);
    return () => observer?.disconnect();
  }, []);

  if (!step) return null;
  const current = found && found.key === stepKey ? found : null;
  const layout = tourLayout(current?.rect ?? null, view, cardSize);

  return (
    <div data-testid="tour" data-tour={tour.activeTour}>
      <div className="fixed inset-0 z-[180]" data-testid="tour-backdrop" aria-hidden onClick={() => tour.closeTour()} />
      {/* Four dark panes around the frame leave the target lit. */}
      {shades(layout.frame).map((style, i) => (
        <div key={i} aria-hidden className="pointer-events-none fixed z-[180] bg-black/55" style={style} />
      ))}
      <div
        data-testid="tour-frame"
        data-step={step.id}
        data-mark={current ? (current.mark ?? 'none') : ''}
        aria-hidden
        className="pointer-events-none fixed z-[181] rounded-lg ring-2 ring-primary"
        style={layout.frame}
      />
      <div
        ref={card}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={textId}
        data-testid="tour-card"
        tabIndex={-1}
        className="fixed z-[182] w-[19rem] max-w-[calc(100vw-2rem)] rounded-lg border border-border bg-card p-4 text-card-foreground shadow-xl outline-none"
        style={layout.card}
      >
        <div className="flex items-center justify-between gap-2">
          <span className="text-xs font-medium text-muted-foreground" data-testid="tour-counter">
            {stepCounter(language, index, steps.length)}
          </span>
          <button
            type="button"
            className="rounded p-1 text-muted-foreground hover:bg-muted hover:text-foreground"
            aria-label={p.close}
            title={p.close}
            onClick={() => tour.closeTour()}
          >
            <X size={16} aria-hidden />
          </button>
        </div>
        <h2 id={titleId} className="mt-1 text-base font-semibold">
          {step.title}
        </h2>
        <p id={textId} className="mt-1 text-sm text-muted-foreground">
          {step.description}
        </p>
        <div className="mt-4 flex items-center justify-between gap-2">
          <button type="button" className="btn-secondary !h-8" disabled={index === 0} onClick={() => tour.previousStep()}>
            {p.back}
          </button>
          <div className="flex gap-2">
            <button type="button" className="btn-ghost !h-8" onClick={() => tour.closeTour()}>
              {p.skip}
            </button>
            <button
              ref={primary}
              type="button"
              className="btn-primary !h-8"
              onClick={() => (last ? tour.completeTour() : tour.nextStep())}
            >
              {last ? p.finish : p.next}
            </button>
          </div>
        </div>
      </div>
    </div>
  );
}
