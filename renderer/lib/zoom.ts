// Page zoom steps and the keys that move between them.
export const zoomSteps = [0.5, 0.67, 0.75, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3] as const;
export type ZoomDirection = 'in' | 'out' | 'reset';
const EPSILON = 0.000001;

export function zoomStep(current: number, direction: ZoomDirection): number {
  if (direction === 'reset') return 1;
  const level = Number.isFinite(current) ? Math.min(3, Math.max(0.5, current)) : 1;
  if (direction === 'in') return zoomSteps.find((s) => s > level + EPSILON) ?? 3;
  return [...zoomSteps].reverse().find((s) => s < level - EPSILON) ?? 0.5;
}

export interface ZoomKey {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
}

export function zoomKeyDirection(e: ZoomKey): ZoomDirection | null {
  if (!(e.ctrlKey || e.metaKey) || e.altKey) return null;
  if (e.key === '=' || e.key === '+') return 'in';
  if (e.key === '-' || e.key === '_') return 'out';
  if (e.key === '0') return 'reset';
  return null;
}

export const WHEEL_GAP_MS = 120;
