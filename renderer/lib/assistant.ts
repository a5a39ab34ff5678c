// The assistant's rules without the page: its messages, the requests it
// answers on the spot, what an action of the service's answer does, where
// its floating button sits, and how it explains a part of the page.
import { storage } from './localValue';
import { pageOffered } from './navigation';
import { panelRoutes } from './panel';
import { localName } from './serviceText';

// ---- messages ---------------------------------------------------------------

export type AssistantRole = 'user' | 'assistant';

export const ACTION_TYPES = ['start_tour', 'start_task_tour', 'navigate', 'filter_orders', 'filter_appointments'] as const;
export type ActionType = (typeof ACTION_TYPES)[number];

export interface AssistantAction {
  type: ActionType;
  label: string;
  requiresConfirmation: boolean;
  payload: { tourId?: string; path?: string; tab?: string };
}

export interface AssistantMessage {
  id: string;
  role: AssistantRole;
  text: string;
  actions: AssistantAction[];
}

/** Time in ms, a hyphen and random base-36 characters. */
export function messageId(now: number = Date.now(), random: () => number = Math.random): string {
  const tail = random().toString(36).slice(2, 10) || '0';
  return `${now}-${tail}`;
}

export function createMessage(role: AssistantRole, text: string, actions: AssistantAction[] = []): AssistantMessage {
  return { id: messageId(), role, text, actions };
}

// ---- requests answered on the spot ------------------------------------------

export type TaskTourId = 'product-add' | 'service-add' | 'gallery-photo-add' | 'cover-logo-add' | 'settings-tabs';

/** Lower case by Turkish rules: "I" is "ı" and "İ" is "i" (no combining dot left behind). */
export function turkishLower(text: string): string {
  return text.replace(/I/g, 'ı').replace(/İ/g, 'i').toLowerCase();
}

/** The task tour a request asks for in so many words, else null. */
export function localIntent(text: string): TaskTourId | null {
  const t = turkishLower(text);
  const adds = t.includes('ekle') || t.includes('yeni');
  if (t.includes('hizmet') && adds) return 'service-add';
  if (t.includes('ürün') && adds) return 'product-add';
  if (t.includes('ayar')) return 'settings-tabs';
  return null;
}

export type MessagePlan =
  | { kind: 'refused' }
  | { kind: 'local'; tourId: TaskTourId; text: string }
  | { kind: 'ask'; text: string };

/** What sending a text does: nothing without a text or a business, a local tour, or the service's request. */
export function planMessage(raw: string, businessId: string | null): MessagePlan {
  const text = raw.trim();
  if (!text || !businessId) return { kind: 'refused' };
  const tourId = localIntent(text);
  return tourId ? { kind: 'local', tourId, text } : { kind: 'ask', text };
}

// ---- the service's answer -----------------------------------------------------

function isObject(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

const nonBlank = (v: unknown): v is string => typeof v === 'string' && v.trim() !== '';

/** The answer's actions that the page knows how to show, labelled in the language; the rest are dropped. */
export function parseActions(raw: unknown, language = 'tr'): AssistantAction[] {
  if (!Array.isArray(raw)) return [];
  const actions: AssistantAction[] = [];
  for (const item of raw) {
    const label = isObject(item) ? localName(item.label, language) : '';
    if (!isObject(item) || !(ACTION_TYPES as readonly unknown[]).includes(item.type) || !nonBlank(label)) continue;
    const p = isObject(item.payload) ? item.payload : {};
    const payload: AssistantAction['payload'] = {};
    if (typeof p.tourId === 'string') payload.tourId = p.tourId;
    if (typeof p.path === 'string') payload.path = p.path;
    if (typeof p.tab === 'string') payload.tab = p.tab;
    actions.push({
      type: item.type as ActionType,
      label,
      requiresConfirmation: item.requiresConfirmation === true,
      payload,
    });
  }
  return actions;
}

export interface AssistantReply {
  text: string;
  actions: AssistantAction[];
}

/** The reply of a successful answer in the language: its message, else the default text, with its actions. */
export function replyOf(answer: unknown, defaultReply: string, language = 'tr'): AssistantReply {
  const body = isObject(answer) ? answer : {};
  const message = localName(body.message, language);
  return { text: nonBlank(message) ? message : defaultReply, actions: parseActions(body.actions, language) };
}

/** A failed request's text: the service's error for an answer of 400 or more, else "no answer". */
export function failureText(
  status: number | undefined,
  serverError: unknown,
  texts: { answerFailed: string; unavailable: string },
): string {
  if (status !== undefined && status >= 400) return nonBlank(serverError) ? serverError : texts.answerFailed;
  return texts.unavailable;
}

export function actionLabel(action: AssistantAction, confirmPrefix: string): string {
  return action.requiresConfirmation ? `${confirmPrefix} ${action.label}` : action.label;
}

export type ActionEffect =
  | { kind: 'general-tour' }
  | { kind: 'task-tour'; tourId: string }
  | { kind: 'route'; path: string; tab?: string };

/** What pressing an action does; null for one the page ignores. */
export function actionEffect(action: AssistantAction): ActionEffect | null {
  switch (action.type) {
    case 'start_tour':
      return { kind: 'general-tour' };
    case 'start_task_tour':
      return nonBlank(action.payload.tourId) ? { kind: 'task-tour', tourId: action.payload.tourId } : null;
    case 'navigate':
      return nonBlank(action.payload.path)
        ? { kind: 'route', path: action.payload.path, ...(action.payload.tab ? { tab: action.payload.tab } : {}) }
        : null;
    case 'filter_orders':
      return { kind: 'route', path: '/kolvu/siparisler' };
    case 'filter_appointments':
      return { kind: 'route', path: '/kolvu/randevular' };
    default:
      return null;
  }
}

/**
 * What pressing an action does in a business that offers these pages; null
 * for one that would do nothing here (a page the business does not offer, or
 * no page at all), which is then not offered either.
 */
export function runnableEffect(action: AssistantAction, offered: readonly string[]): ActionEffect | null {
  const effect = actionEffect(action);
  if (effect?.kind !== 'route') return effect;
  const path = effect.path.split('?')[0];
  const page = Object.prototype.hasOwnProperty.call(panelRoutes, path) ? panelRoutes[path] : null;
  return page && pageOffered(page, offered) ? effect : null;
}

// ---- the floating button's place --------------------------------------------

export const FAB_STORAGE_KEY = 'movark:assistant-fab:kolvu-assistant-message';
export const FAB_MARGIN = 12;
export const DRAG_THRESHOLD = 6;
export const CLICK_AFTER_DRAG_MS = 320;
export const KEY_STEP = 16;
export const KEY_STEP_LARGE = 48;
export const FADE_AFTER_MS = 4_000;

export type FabSide = 'left' | 'right';

export interface FabPosition {
  side: FabSide;
  /** Its top within the free height, 0..1. */
  topRatio: number;
}

export interface Size {
  width: number;
  height: number;
}

// Low on the right, but clear of the save bars that stick to a page's bottom.
export const DEFAULT_FAB_POSITION: FabPosition = { side: 'right', topRatio: 0.8 };

export function loadFabPosition(): FabPosition {
  try {
    return readFabPosition(storage()?.getItem(FAB_STORAGE_KEY) ?? null);
  } catch {
    return DEFAULT_FAB_POSITION;
  }
}

/** Without local storage the place lasts as long as the page. */
export function saveFabPosition(pos: FabPosition): void {
  try {
    storage()?.setItem(FAB_STORAGE_KEY, JSON.stringify(pos));
  } catch {
    // Storage full or refused: nothing else to do.
  }
}

const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

/** The stored position; anything but a left or right side gives the default. */
export function readFabPosition(stored: string | null): FabPosition {
  if (!stored) return DEFAULT_FAB_POSITION;
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch {
    return DEFAULT_FAB_POSITION;
  }
  if (!isObject(value) || (value.side !== 'left' && value.side !== 'right')) return DEFAULT_FAB_POSITION;
  const ratio = typeof value.topRatio === 'number' && Number.isFinite(value.topRatio) ? clamp01(value.topRatio) : DEFAULT_FAB_POSITION.topRatio;
  return { side: value.side, topRatio: ratio };
}

function freeHeight(viewport: Size, button: Size): number {
  return Math.max(0, viewport.height - 2 * FAB_MARGIN - button.height);
}

/** Where the button's corner goes in a window of this size. */
export function fabPlacement(pos: FabPosition, viewport: Size, button: Size): { left: number; top: number } {
  const left = pos.side === 'left' ? FAB_MARGIN : Math.max(FAB_MARGIN, viewport.width - FAB_MARGIN - button.width);
  return { left, top: FAB_MARGIN + clamp01(pos.topRatio) * freeHeight(viewport, button) };
}

/** The position a button dropped here snaps to: the side its centre is on. */
export function snapFab(box: { left: number; top: number }, viewport: Size, button: Size): FabPosition {
  const side: FabSide = box.left + button.width / 2 < viewport.width / 2 ? 'left' : 'right';
  const free = freeHeight(viewport, button);
  return { side, topRatio: free > 0 ? clamp01((box.top - FAB_MARGIN) / free) : 0 };
}

/**
 * The position after an arrow key: up and down move it by a step (a larger
 * one with Shift); left and right take it to that side, the only places it
 * rests. Null for other keys.
 */
export function moveFabByKey(pos: FabPosition, key: string, shift: boolean, viewport: Size, button: Size): FabPosition | null {
  if (key === 'ArrowLeft') return { ...pos, side: 'left' };
  if (key === 'ArrowRight') return { ...pos, side: 'right' };
  if (key !== 'ArrowUp' && key !== 'ArrowDown') return null;
  const step = (shift ? KEY_STEP_LARGE : KEY_STEP) * (key === 'ArrowUp' ? -1 : 1);
  const free = freeHeight(viewport, button);
  if (free === 0) return { ...pos, topRatio: 0 };
  const top = clamp01(pos.topRatio) * free + step;
  return { ...pos, topRatio: clamp01(top / free) };
}

// ---- "what is this?" ------------------------------------------------------------

export const EXPLAIN_LIMIT = 120;

export interface ClickedPart {
  /** The mark of the nearest marked element, if any. */
  markId: string | null;
  label: string | null;
  title: string | null;
  text: string | null;
}

export interface StepText {
  title: string;
  text: string;
}

export interface ExplainTexts {
  thisArea: string;
  noTourText: string;
  unknownArea: string;
}

const collapse = (v: string | null) => (v ?? '').replace(/\s+/g, ' ').trim();

/** The explanation of a clicked part: its tour step, else its own name; nothing clicked gives "unknown". */
export function explainPart(part: ClickedPart | null, stepFor: (markId: string) => StepText | null, texts: ExplainTexts): string {
  if (!part) return texts.unknownArea;
  const step = part.markId ? stepFor(part.markId) : null;
  if (step) return `${step.title}\n\n${step.text}`;
  const name = [part.label, part.title, part.text].map(collapse).find((v) => v !== '');
  return `${name ? Array.from(name).slice(0, EXPLAIN_LIMIT).join('') : texts.thisArea}\n\n${texts.noTourText}`;
}

const CONTROLS =
  'button, a[href], input, select, textarea, summary, [role="button"], [role="link"], [role="tab"], [role="menuitem"], [role="option"]';

function accessibleLabel(el: Element): string | null {
  const own = el.getAttribute('aria-label');
  if (own && own.trim()) return own;
  const ids = el.getAttribute('aria-labelledby');
  if (ids) {
    const text = ids
      .split(/\s+/)
      .map((id) => el.ownerDocument.getElementById(id)?.textContent ?? '')
      .join(' ');
    if (text.trim()) return text;
  }
  const labels = (el as HTMLInputElement).labels;
  if (labels && labels.length > 0) return Array.from(labels, (l) => l.textContent ?? '').join(' ');
  return null;
}

/** The part of the page a click landed on: the nearest marked element, else the element itself. */
export function clickedPart(target: EventTarget | null): ClickedPart | null {
  if (!target || typeof (target as Element).closest !== 'function') return null;
  // A click on a control's icon or caption asks about the control.
  const el = (target as Element).closest(CONTROLS) ?? (target as Element);
  const marked = el.closest('[data-onboarding-id]');
  const part = marked ?? el;
  const doc = part.ownerDocument;
  if (!marked && (part === doc.documentElement || part === doc.body)) return null;
  return {
    markId: marked?.getAttribute('data-onboarding-id') || null,
    label: accessibleLabel(part),
    title: part.getAttribute('title'),
    text: part.textContent,
  };
}
