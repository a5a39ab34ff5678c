// Where the tour's highlight frame and card go, from the target's rectangle
// and the window's size. Pure, so the geometry is tested without a browser.

export interface Rect {
  top: number;
  left: number;
  width: number;
  height: number;
}

export interface Viewport {
  width: number;
  height: number;
}

/** The card's size; before it is measured, the room kept for it. */
export type CardSize = Viewport;

/** The frame when no marked element of the step is on the page. */
export const DEFAULT_RECT: Readonly<Rect> = { top: 120, left: 24, width: 280, height: 64 };

const FRAME_PAD = 6;
const FRAME_EDGE = 8;
const CARD_GAP = 16;
const CARD_EDGE = 16;
const CARD_ROOM_X = 320;
const CARD_ROOM_Y = 220;

/** The frame around a target: 6 px larger on every side, kept 8 px off the top and left edge. */
export function frameAround(target: Rect): Rect {
  const top = Math.max(FRAME_EDGE, target.top - FRAME_PAD);
  const left = Math.max(FRAME_EDGE, target.left - FRAME_PAD);
  const bottom = target.top + target.height + FRAME_PAD;
  const right = target.left + target.width + FRAME_PAD;
  return { top, left, width: Math.max(0, right - left), height: Math.max(0, bottom - top) };
}

const ROOM_FOR_CARD: CardSize = { width: CARD_ROOM_X - CARD_EDGE, height: CARD_ROOM_Y };

function covers(card: { top: number; left: number }, size: CardSize, area: Rect): boolean {
  return (
    card.left < area.left + area.width &&
    area.left < card.left + size.width &&
    card.top < area.top + area.height &&
    area.top < card.top + size.height
  );
}

/**
 * The card's corner: under the target, pulled back inside the window. Pulled
 * back over a target near the window's bottom (the assistant button), it
 * goes above the target instead, or beside it when there is no room above.
 */
export function cardPosition(target: Rect, view: Viewport, size: CardSize = ROOM_FOR_CARD): { top: number; left: number } {
  const under = {
    top: Math.min(view.height - CARD_ROOM_Y, target.top + target.height + CARD_GAP),
    left: Math.min(view.width - CARD_ROOM_X, Math.max(CARD_EDGE, target.left)),
  };
  const frame = frameAround(target);
  if (!covers(under, size, frame)) return under;
  const above = frame.top - CARD_GAP - size.height;
  if (above >= CARD_EDGE) return { top: above, left: under.left };
  const top = Math.max(CARD_EDGE, Math.min(target.top, view.height - size.height - CARD_EDGE));
  const before = frame.left - CARD_GAP - size.width;
  if (before >= CARD_EDGE) return { top, left: before };
  return { top, left: Math.max(CARD_EDGE, Math.min(view.width - size.width - CARD_EDGE, frame.left + frame.width + CARD_GAP)) };
}

/** Frame and card for a measured target, or for the default rectangle when there is none. */
export function tourLayout(
  target: Rect | null,
  view: Viewport,
  size?: CardSize,
): { frame: Rect; card: { top: number; left: number } } {
  if (!target) return { frame: { ...DEFAULT_RECT }, card: cardPosition(DEFAULT_RECT, view, size) };
  return { frame: frameAround(target), card: cardPosition(target, view, size) };
}
