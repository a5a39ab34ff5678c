// The assistant's button: a round button that floats at one side of the
// window, can be dragged or moved with the arrow keys, remembers where it was
// left and fades while nobody uses it. Its name is its tooltip.
import { Sparkles } from 'lucide-react';
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from 'react';
import {
  CLICK_AFTER_DRAG_MS,
  DRAG_THRESHOLD,
  FADE_AFTER_MS,
  fabPlacement,
  loadFabPosition,
  moveFabByKey,
  saveFabPosition,
  snapFab,
  type FabPosition,
  type Size,
} from '@/lib/assistant';
import { usePageTexts } from '@/lib/pageTexts';
import assistantTexts from './texts';

interface Drag {
  pointerId: number;
  x: number;
  y: number;
  left: number;
  top: number;
  moved: boolean;
  /** Where the button was last drawn while dragged. */
  box: { left: number; top: number } | null;
}

interface Area extends Size {
  /** The window's own title bar is no place for the button. */
  inset: number;
}

function freeArea(): Area {
  const bar = document.querySelector('[data-testid="title-bar"]');
  const inset = bar ? Math.max(0, bar.getBoundingClientRect().bottom) : 0;
  return { width: window.innerWidth, height: Math.max(0, window.innerHeight - inset), inset };
}

export default function FloatingButton({ hidden, onOpen }: { hidden: boolean; onOpen: () => void }) {
  const { p } = usePageTexts(assistantTexts);
  const button = useRef<HTMLButtonElement>(null);
  const [pos, setPos] = useState<FabPosition>(loadFabPosition);
  const [area, setArea] = useState<Area>(freeArea);
  const [size, setSize] = useState<Size>({ width: 0, height: 0 });
  const [dragBox, setDragBox] = useState<{ left: number; top: number } | null>(null);
  const [faded, setFaded] = useState(false);
  const drag = useRef<Drag | null>(null);
  const dragEndedAt = useRef(0);
  const fadeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const wake = useCallback(() => {
    setFaded(false);
    if (fadeTimer.current) clearTimeout(fadeTimer.current);
    fadeTimer.current = setTimeout(() => setFaded(true), FADE_AFTER_MS);
  }, []);

  useEffect(() => {
    wake();
    return () => {
      if (fadeTimer.current) clearTimeout(fadeTimer.current);
    };
  }, [wake]);

  // The place is kept as a side and a share of the height, so a new window
  // size puts the button back where it was.
  useEffect(() => {
    const onResize = () => setArea(freeArea());
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);

  useLayoutEffect(() => {
    const el = button.current;
    if (!el || hidden) return;
    const measure = () => setSize({ width: el.offsetWidth, height: el.offsetHeight });
    measure();
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    observer?.observe(el);
    return () => observer?.disconnect();
  }, [hidden, p.button]);

  // The panel keeps a strip on the button's side free of content (see the
  // stylesheet), so that the button covers nothing a page shows.
  useEffect(() => {
    const frame = document.querySelector<HTMLElement>('[data-panel-frame]');
    if (!frame) return;
    frame.dataset.assistantSide = pos.side;
    return () => {
      delete frame.dataset.assistantSide;
    };
  }, [pos.side]);

  const place = (next: FabPosition) => {
    setPos(next);
    saveFabPosition(next);
  };

  const placed = fabPlacement(pos, area, size);
  const at = dragBox ?? { left: placed.left, top: area.inset + placed.top };

  const onPointerDown = (e: PointerEvent<HTMLButtonElement>) => {
    wake();
    if (e.button !== 0) return;
    drag.current = { pointerId: e.pointerId, x: e.clientX, y: e.clientY, left: at.left, top: at.top, moved: false, box: null };
    e.currentTarget.setPointerCapture?.(e.pointerId);
  };

  const onPointerMove = (e: PointerEvent<HTMLButtonElement>) => {
    const d = drag.current;
    if (!d || d.pointerId !== e.pointerId) return;
    const dx = e.clientX - d.x;
    const dy = e.clientY - d.y;
    if (!d.moved && Math.hypot(dx, dy) < DRAG_THRESHOLD) return;
    d.moved = true;
    const a = freeArea();
    d.box = {
      left: Math.min(Math.max(0, d.left + dx), Math.max(0, a.width - size.width)),
      top: Math.min(Math.max(a.inset, d.top + dy), a.inset + Math.max(0, a.height - size.height)),
    };
    setDragBox(d.box);
  };

  const endDrag = (e: PointerEvent<HTMLButtonElement>) => {
    const d = drag.current;
    if (!d || d.pointerId !== e.pointerId) return;
    drag.current = null;
    if (!d.moved) return;
    const a = freeArea();
    const box = d.box ?? { left: d.left, top: d.top };
    setArea(a);
    place(snapFab({ left: box.left, top: box.top - a.inset }, a, size));
    setDragBox(null);
    dragEndedAt.current = Date.now();
  };

  const onKeyDown = (e: KeyboardEvent<HTMLButtonElement>) => {
    wake();
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    const a = freeArea();
    const next = moveFabByKey(pos, e.key, e.shiftKey, a, size);
    if (!next) return;
    e.preventDefault();
    setArea(a);
    place(next);
  };

  return (
    <button
      ref={button}
      type="button"
      hidden={hidden}
      data-onboarding-id="assistant-button"
      data-testid="assistant-button"
      data-side={pos.side}
      data-faded={faded || undefined}
      style={{ left: at.left, top: at.top, visibility: size.width === 0 ? 'hidden' : undefined }}
      title={p.button}
      className={`fixed z-[150] flex h-10 w-10 touch-none select-none items-center justify-center rounded-full bg-primary text-primary-foreground shadow-lg transition-opacity duration-300 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-ring ${
        faded ? 'opacity-45' : 'opacity-100'
      } ${dragBox ? 'cursor-grabbing' : 'cursor-grab'}`}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={endDrag}
      onPointerCancel={endDrag}
      onPointerEnter={wake}
      onFocus={wake}
      onKeyDown={onKeyDown}
      onClick={(e) => {
        // The click that ends a drag is not a press.
        if (Date.now() - dragEndedAt.current < CLICK_AFTER_DRAG_MS) {
          e.preventDefault();
          return;
        }
        onOpen();
      }}
    >
      <Sparkles className="h-5 w-5" aria-hidden />
      <span className="sr-only">{p.button}</span>
    </button>
  );
}
