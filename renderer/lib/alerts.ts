// How the page alerts the user: short tones through Web Audio, and system
// notifications through the desktop program when the window is not in front.
import { textsFor } from './i18n';
import { nativeNotifications } from './native';
import { isLanguageTexts, localName, type ServiceText } from './serviceText';

// The payloads of the events that alert are read by the rules of the
// answers' schemas (lib/schemas): a name is one text or one per language, an
// id or a plain text is a text (a number as its digits), absent or null is
// none; anything else raises no alert rather than a blank or "[object
// Object]" one. The schema library itself stays out of the frame's first load.
const WRONG = Symbol('wrong shape');
type Read<T> = T | typeof WRONG;

const none = (x: unknown) => x === undefined || x === null;
const plain = (x: unknown): Read<string> =>
  none(x) ? '' : typeof x === 'string' ? x : typeof x === 'number' && Number.isFinite(x) ? `${x}` : WRONG;
const named = (x: unknown): Read<ServiceText> => (isLanguageTexts(x) ? x : plain(x));
const record = (x: unknown): Read<Record<string, unknown> | null> =>
  none(x) ? null : typeof x === 'object' && !Array.isArray(x) ? (x as Record<string, unknown>) : WRONG;

/** The fields read by their readers, or null (with a warning) when one has another shape. */
function payloadOf<T extends Record<string, unknown>>(event: string, payload: unknown, fields: { [K in keyof T]: (x: unknown) => Read<T[K]> }): T | null {
  const r = record(payload);
  const out = {} as T;
  for (const key of Object.keys(fields) as (keyof T)[]) {
    const value = r === WRONG ? WRONG : fields[key](r?.[key as string]);
    if (value === WRONG) {
      console.warn(`[alerts] ${event}: ${r === WRONG ? 'no object' : String(key)} of another shape`);
      return null;
    }
    out[key] = value;
  }
  return out;
}

const flag = (x: unknown): Read<boolean | null> => (none(x) ? null : typeof x === 'boolean' ? x : WRONG);

export interface Note {
  frequency: number;
  start: number;
  end: number;
}

export interface Tone {
  notes: Note[];
  volume: number;
  duration: number;
  envelope: boolean;
}

export const ORDER_TONE: Tone = {
  notes: [
    { frequency: 880, start: 0, end: 0.3 },
    { frequency: 1100, start: 0.35, end: 0.65 },
  ],
  volume: 0.3,
  duration: 0.65,
  envelope: false,
};

export const MESSAGE_TONE: Tone = {
  notes: [
    { frequency: 880, start: 0, end: 0.09 },
    { frequency: 660, start: 0.08, end: 0.45 },
  ],
  volume: 0.35,
  duration: 0.45,
  envelope: true,
};

type AudioContextClass = new () => AudioContext;

export function playTone(notes: Note[], volume: number, duration: number, envelope: boolean): void {
  try {
    const w = window as unknown as { AudioContext?: AudioContextClass; webkitAudioContext?: AudioContextClass };
    const Context = w.AudioContext ?? w.webkitAudioContext;
    if (!Context) return;
    const ctx = new Context();
    const t0 = ctx.currentTime;
    const gain = ctx.createGain();
    if (envelope) {
      gain.gain.setValueAtTime(0, t0);
      gain.gain.linearRampToValueAtTime(volume, t0 + 0.01);
      gain.gain.exponentialRampToValueAtTime(0.001, t0 + duration);
    } else {
      gain.gain.setValueAtTime(volume, t0);
    }
    gain.connect(ctx.destination);
    for (const note of notes) {
      const osc = ctx.createOscillator();
      osc.type = 'sine';
      osc.frequency.setValueAtTime(note.frequency, t0);
      osc.connect(gain);
      osc.start(t0 + note.start);
      osc.stop(t0 + note.end);
    }
    setTimeout(
      () => {
        ctx.close().catch(() => {});
      },
      (duration + 0.2) * 1000,
    );
  } catch {
    // No sound device or no audio support: alerts stay silent.
  }
}

export function playToneOf(tone: Tone): void {
  playTone(tone.notes, tone.volume, tone.duration, tone.envelope);
}

/** The document is shown and has the focus (true when that cannot be told). */
export function isWindowActive(): boolean {
  if (typeof document === 'undefined') return true;
  if (document.hidden) return false;
  return typeof document.hasFocus === 'function' ? document.hasFocus() : true;
}

// ---- system notifications --------------------------------------------------

type Permission = 'unknown' | 'granted' | 'denied';
let permission: Permission = 'unknown';

/** Forgets the permission answer; the page does this only at a reload. */
export function resetNotificationPermission(): void {
  permission = 'unknown';
}

export async function showOsNotification(title: string, body: string): Promise<boolean> {
  const plugin = nativeNotifications();
  if (!plugin || permission === 'denied') return false;
  try {
    if (permission === 'unknown') {
      let granted = (await plugin.isPermissionGranted?.()) === true;
      if (!granted) granted = (await plugin.requestPermission?.()) === 'granted';
      permission = granted ? 'granted' : 'denied';
    }
    if (permission !== 'granted') return false;
    await plugin.sendNotification!({ title, body });
    return true;
  } catch (err) {
    console.warn('[OsNotification] gosterilemedi:', err);
    return false;
  }
}

// ---- which event alerts how -------------------------------------------------

export interface AlertPlan {
  tone: Tone | null;
  notification: { title: string; body: string } | null;
}

export function planEventAlert(event: string, payload: unknown, active: boolean, language: string): AlertPlan {
  const tone = event === 'new-order' ? ORDER_TONE : null;
  if (active) return { tone, notification: null };
  const t = textsFor(language).osNotification;
  const texts: Record<string, [string, string]> = {
    'new-order': [t.newOrderTitle, t.newOrderBody],
    'new-appointment': [t.newAppointmentTitle, t.newAppointmentBody],
    'new-service-booking': [t.newBookingTitle, t.newBookingBody],
    'new-business-service-booking': [t.newBookingTitle, t.newBookingBody],
  };
  if (Object.prototype.hasOwnProperty.call(texts, event)) {
    const [title, body] = texts[event];
    return { tone, notification: { title, body } };
  }
  const p = event === 'notification' ? payloadOf(event, payload, { silent: flag, title: named, body: named }) : null;
  if (p && p.silent === false) {
    const title = localName(p.title, language);
    if (title !== '') return { tone, notification: { title, body: localName(p.body, language) } };
  }
  return { tone, notification: null };
}

export function alertEvent(event: string, payload: unknown, language: string): void {
  const plan = planEventAlert(event, payload, isWindowActive(), language);
  if (plan.tone) playToneOf(plan.tone);
  if (plan.notification) void showOsNotification(plan.notification.title, plan.notification.body);
}

// ---- chat messages -----------------------------------------------------------

export interface ChatAlertPlan {
  tone: boolean;
  notification: { title: string; body: string } | null;
  /** `conversationId`: the conversation its action opens ('' for none). */
  toast: { text: string; id: string; conversationId: string } | null;
}

export interface ChatContext {
  userId: string | null;
  messagesShown: boolean;
  focused: boolean;
  hidden: boolean;
  language: string;
}

export function planChatAlert(detail: unknown, ctx: ChatContext): ChatAlertPlan | null {
  const d = payloadOf('chat-message', detail, { message: record, preview: plain, conversationId: plain });
  const message = d?.message ? payloadOf('chat-message', d.message, { senderId: plain, senderName: named, text: plain }) : null;
  if (!d || !message || !ctx.userId) return null;
  if (message.senderId !== '' && message.senderId === ctx.userId) return null;
  if (ctx.messagesShown && ctx.focused) return null;
  const name = localName(message.senderName, ctx.language) || textsFor(ctx.language).osNotification.newMessageTitle;
  const text = d.preview || message.text;
  return {
    tone: true,
    notification: ctx.hidden || !ctx.focused ? { title: name, body: text } : null,
    toast: ctx.messagesShown ? null : { text: text ? `${name}: ${text}` : name, id: `chat-${d.conversationId}`, conversationId: d.conversationId },
  };
}

// ---- sign-in of the same account elsewhere --------------------------------

const KIND_TEXTS: Record<string, 'kindWeb' | 'kindPwa' | 'kindDesktop' | 'kindAndroid' | 'kindIos'> = {
  web: 'kindWeb',
  pwa: 'kindPwa',
  desktop: 'kindDesktop',
  android: 'kindAndroid',
  ios: 'kindIos',
};

export function sessionNewMessage(payload: unknown, language: string): { text: string; toastId: string } {
  const t = textsFor(language).activeDevices;
  const p = payloadOf('session-new', payload, { id: plain, clientKind: plain, country: plain }) ?? { id: '', clientKind: '', country: '' };
  const kind = Object.prototype.hasOwnProperty.call(KIND_TEXTS, p.clientKind) ? t[KIND_TEXTS[p.clientKind]] : t.kindOther;
  const device = p.country ? `${kind} (${p.country})` : kind;
  return {
    text: t.sessionNewToast.replace('{0}', () => device),
    toastId: `session-new:${p.id || device}`,
  };
}
