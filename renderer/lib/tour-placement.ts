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

/** The card's corner: under the target, pulled back inside the window. */
export function cardPosition(target: Rect, view: Viewport): { top: number; left: number } {
  return {
    top: Math.min(view.height - CARD_ROOM_Y, target.top + target.height + CARD_GAP),
    left: Math.min(view.width - CARD_ROOM_X, Math.max(CARD_EDGE, target.left)),
  };
}

/** Frame and card for a measured target, or for the default rectangle when there is none. */
export function tourLayout(target: Rect | null, view: Viewport): { frame: Rect; card: { top: number; left: number } } {
  if (!target) return { frame: { ...DEFAULT_RECT }, card: cardPosition(DEFAULT_RECT, view) };
  return { frame: frameAround(target), card: cardPosition(target, view) };
}
