// The panel's keyboard shortcuts: which platform the page runs on, the table
// of shortcuts with their key caps, the single-key switch, and the decision
// the window's key listener takes for one press.
import { readLocal, writeLocal } from './localValue';

export type Platform = 'mac' | 'windows' | 'linux' | 'other';

/** The platform named by a user agent. The desktop program's engine reports Linux. */
export function detectPlatform(userAgent: string): Platform {
  const ua = userAgent.toLowerCase();
  if (['mac os x', 'macintosh', 'iphone', 'ipad'].some((s) => ua.includes(s))) return 'mac';
  if (ua.includes('windows')) return 'windows';
  if (['linux', 'x11', 'cros'].some((s) => ua.includes(s)) && !ua.includes('android')) return 'linux';
  return 'other';
}

export function currentPlatform(): Platform {
  return typeof navigator === 'undefined' ? 'other' : detectPlatform(navigator.userAgent);
}

/** Ctrl on mac, none on linux (the digits stay free there), Alt elsewhere. */
export function navigationModifier(platform: Platform): 'ctrl' | 'alt' | null {
  if (platform === 'mac') return 'ctrl';
  return platform === 'linux' ? null : 'alt';
}

export type ShortcutGroup = 'general' | 'navigation' | 'page';

export interface Shortcut {
  id: string;
  /** Alternative key combinations, e.g. "mod+k"; one character alone is a single-key shortcut. */
  keys: readonly string[];
  group: ShortcutGroup;
  scope: 'panel' | 'site' | `page:${string}`;
  /** The key of its label among the texts. */
  label: ShortcutLabel;
}

export type ShortcutLabel =
  | 'paletteOpen'
  | 'helpOpen'
  | 'dialogClose'
  | 'navIndex'
  | 'siteSearch'
  | 'posBarcode'
  | 'posCamera';

export const shortcutTable: readonly Shortcut[] = [
  { id: 'palette.open', keys: ['mod+k'], group: 'general', scope: 'panel', label: 'paletteOpen' },
  { id: 'help.open', keys: ['?', 'mod+/'], group: 'general', scope: 'panel', label: 'helpOpen' },
  { id: 'dialog.close', keys: ['escape'], group: 'general', scope: 'panel', label: 'dialogClose' },
  { id: 'nav.index', keys: ['navmod+1-9'], group: 'navigation', scope: 'panel', label: 'navIndex' },
  { id: 'site.search', keys: ['/'], group: 'general', scope: 'site', label: 'siteSearch' },
  { id: 'pos.barcode', keys: ['f2'], group: 'page', scope: 'page:pos', label: 'posBarcode' },
  { id: 'pos.camera', keys: ['f4'], group: 'page', scope: 'page:pos', label: 'posCamera' },
];

/** The caps of one key combination; null when the platform has no such combination. */
export function keyCaps(combo: string, platform: Platform): string[] | null {
  // "+" alone is a key; otherwise it joins the parts.
  const parts = combo === '+' ? ['+'] : combo.split('+');
  const caps: string[] = [];
  for (const part of parts) {
    if (part === 'mod') caps.push(platform === 'mac' ? '⌘' : 'Ctrl');
    else if (part === 'navmod') {
      const modifier = navigationModifier(platform);
      if (!modifier) return null;
      caps.push(modifier === 'ctrl' ? 'Ctrl' : 'Alt');
    } else if (part === 'escape') caps.push('Esc');
    else if (part === '1-9') caps.push('1–9');
    else if (/^f\d{1,2}$/.test(part)) caps.push(part.toUpperCase());
    else if ([...part].length === 1) caps.push(part.toUpperCase());
    else caps.push(part);
  }
  return caps;
}

// ---- single-key switch ------------------------------------------------------

export const SINGLE_KEYS_KEY = 'movark.shortcuts.singleKeys';

export function singleKeysOn(): boolean {
  return readLocal(SINGLE_KEYS_KEY) !== '0';
}

export function setSingleKeys(on: boolean): void {
  writeLocal(SINGLE_KEYS_KEY, on ? '1' : '0');
}

// ---- one key press ------------------------------------------------------------

const NOT_TYPED_INPUTS = ['checkbox', 'radio', 'button', 'submit', 'reset', 'range', 'color', 'file', 'image'];

/** Whether typing into the element would put the character there. */
export function isEditable(el: Element | null): boolean {
  if (!el) return false;
  if ((el as HTMLElement).isContentEditable) return true;
  // Engines without isContentEditable (and contenteditable ancestors).
  if (el.closest('[contenteditable=""], [contenteditable="true"], [contenteditable="plaintext-only"]')) return true;
  const tag = el.tagName.toLowerCase();
  if (tag === 'textarea' || tag === 'select') return true;
  if (tag === 'input') return !NOT_TYPED_INPUTS.includes(((el as HTMLInputElement).type || 'text').toLowerCase());
  const role = el.getAttribute('role');
  return role === 'textbox' || role === 'combobox' || role === 'searchbox';
}

/** The palette and the help dialog carry this mark; other dialogs take every key. */
export const COMMAND_CENTER_MARK = 'data-command-center';

export function blockingDialogOpen(doc: Document): boolean {
  return doc.querySelector(`[role="dialog"]:not([${COMMAND_CENTER_MARK}]), [role="alertdialog"]`) !== null;
}

export type ShortcutCommand = { kind: 'palette' } | { kind: 'help' } | { kind: 'nav'; position: number };

export interface KeyPress {
  key: string;
  code: string;
  keyCode?: number;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
  isComposing?: boolean;
  defaultPrevented?: boolean;
}

export interface KeyContext {
  platform: Platform;
  /** The focus is where a typed character goes. */
  editable: boolean;
  singleKeys: boolean;
  paletteOpen: boolean;
  helpOpen: boolean;
  /** A dialog other than the palette and the help, or an alert dialog, is open. */
  blockingDialog: boolean;
}

/** What one key press asks of the panel, or null when it is not a panel shortcut. */
export function shortcutFor(e: KeyPress, ctx: KeyContext): ShortcutCommand | null {
  if (e.defaultPrevented || e.isComposing || e.keyCode === 229 || ctx.blockingDialog) return null;
  // Autofill sends key presses without a key.
  const key = typeof e.key === 'string' ? e.key : '';
  const code = typeof e.code === 'string' ? e.code : '';
  const mac = ctx.platform === 'mac';
  // The command modifier without the other one.
  const command = mac ? e.metaKey && !e.ctrlKey : e.ctrlKey && !e.metaKey;

  if (command && !e.altKey && !e.shiftKey && (key.toLowerCase() === 'k' || code === 'KeyK')) {
    return { kind: 'palette' };
  }
  if (command && !e.altKey && key === '/') return { kind: 'help' };
  // "?" needs Shift on the usual layouts, so only the other modifiers block it.
  if (key === '?' && !e.ctrlKey && !e.altKey && !e.metaKey && !ctx.editable && ctx.singleKeys) {
    return { kind: 'help' };
  }

  const digit = /^Digit([1-9])$/.exec(code);
  const modifier = navigationModifier(ctx.platform);
  if (digit && modifier && !e.shiftKey && !e.metaKey && !ctx.paletteOpen && !ctx.helpOpen) {
    const alone = modifier === 'alt' ? e.altKey && !e.ctrlKey : e.ctrlKey && !e.altKey;
    if (alone) return { kind: 'nav', position: Number(digit[1]) };
  }
  return null;
}
