// @vitest-environment jsdom
// Keyboard shortcuts: the platform read from the user agent, key caps, and the
// window's key listener driven by real key events on each platform.
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { UnsavedChangesDialog } from '@/components/panel/PanelDialogs';
import { useCommandCenter } from '@/lib/commandCenter';
import { forgetLocalValues } from '@/lib/localValue';
import { guardCancel, registerUnsavedSource, tryAction } from '@/lib/navigation';
import { listenForShortcuts } from '@/lib/shortcutKeys';
import {
  detectPlatform, keyCaps, setSingleKeys, shortcutFor, shortcutTable, singleKeysOn, type KeyPress, type Platform,
} from '@/lib/shortcuts';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

describe('platform from the user agent', () => {
  it.each<[string, Platform]>([
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15', 'mac'],
    ['Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X)', 'mac'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Edg/126.0', 'windows'],
    // What the desktop program's engine reports.
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)', 'linux'],
    ['Mozilla/5.0 (X11; CrOS x86_64 14541.0.0)', 'linux'],
    ['Mozilla/5.0 (Linux; Android 14; Pixel 8)', 'other'],
    ['', 'other'],
  ])('%s → %s', (ua, platform) => {
    expect(detectPlatform(ua)).toBe(platform);
  });
});

describe('key caps', () => {
  it.each<[string, Platform, string[] | null]>([
    ['mod+k', 'mac', ['⌘', 'K']],
    ['mod+k', 'windows', ['Ctrl', 'K']],
    ['mod+/', 'linux', ['Ctrl', '/']],
    ['navmod+1-9', 'windows', ['Alt', '1–9']],
    ['navmod+1-9', 'other', ['Alt', '1–9']],
    ['navmod+1-9', 'mac', ['Ctrl', '1–9']],
    ['navmod+1-9', 'linux', null],
    ['escape', 'windows', ['Esc']],
    ['f2', 'windows', ['F2']],
    ['f12', 'mac', ['F12']],
    ['?', 'linux', ['?']],
    ['a', 'linux', ['A']],
    ['enter', 'linux', ['enter']],
  ])('%s on %s', (combo, platform, caps) => {
    expect(keyCaps(combo, platform)).toEqual(caps);
  });

  it('gives every combination of the table a cap off linux', () => {
    for (const s of shortcutTable) for (const combo of s.keys) expect(keyCaps(combo, 'windows')).not.toBeNull();
  });
});

describe('single-key switch', () => {
  beforeEach(() => {
    localStorage.clear();
    forgetLocalValues();
  });
  afterEach(() => vi.restoreAllMocks());

  it.each<[string | null, boolean]>([
    [null, true],
    ['0', false],
    ['1', true],
    ['false', true],
  ])('stored %s reads as on=%s', (stored, on) => {
    if (stored !== null) localStorage.setItem('movark.shortcuts.singleKeys', stored);
    expect(singleKeysOn()).toBe(on);
  });

  it('writes 1 and 0, and keeps a change in memory when storage refuses it', () => {
    setSingleKeys(false);
    expect(localStorage.getItem('movark.shortcuts.singleKeys')).toBe('0');
    setSingleKeys(true);
    expect(localStorage.getItem('movark.shortcuts.singleKeys')).toBe('1');
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    setSingleKeys(false);
    expect(singleKeysOn()).toBe(false);
  });

  it('is on when storage cannot be read', () => {
    localStorage.setItem('movark.shortcuts.singleKeys', '0');
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    expect(singleKeysOn()).toBe(true);
  });
});

describe('key listener', () => {
  const ENTRIES = ['dashboard', 'urunler', 'siparisler', 'pos', 'musteriler'];
  let navigated: string[];
  let stop: (() => void) | null = null;
  let field: HTMLInputElement;

  function listen(platform: Platform) {
    stop?.();
    stop = listenForShortcuts({ platform, entries: () => ENTRIES, navigate: (p) => navigated.push(p) });
  }

  type Mods = { ctrl?: boolean; alt?: boolean; shift?: boolean; meta?: boolean };
  function press(key: string, code: string, mods: Mods = {}, target: Element = document.body) {
    const e = new KeyboardEvent('keydown', {
      key, code, bubbles: true, cancelable: true,
      ctrlKey: !!mods.ctrl, altKey: !!mods.alt, shiftKey: !!mods.shift, metaKey: !!mods.meta,
    });
    act(() => {
      target.dispatchEvent(e);
    });
    return e;
  }
  const state = () => useCommandCenter.getState();

  beforeEach(() => {
    navigated = [];
    localStorage.clear();
    forgetLocalValues();
    useCommandCenter.setState({ paletteOpen: false, helpOpen: false });
    document.body.innerHTML = '';
    field = document.createElement('input');
    document.body.append(field);
  });
  afterEach(() => {
    stop?.();
    stop = null;
  });

  // [platform, key, code, modifiers, the page opened or null]
  it.each<[Platform, string, string, Mods, string | null]>([
    ['windows', '3', 'Digit3', { alt: true }, 'siparisler'],
    ['windows', '#', 'Digit3', { alt: true, shift: true }, null],
    ['windows', '3', 'Digit3', { ctrl: true, alt: true }, null],
    ['windows', '3', 'Digit3', { ctrl: true }, null],
    ['windows', '3', 'Digit3', {}, null],
    ['windows', '9', 'Digit9', { alt: true }, null], // no ninth entry
    ['windows', '3', 'Numpad3', { alt: true }, null],
    ['other', '1', 'Digit1', { alt: true }, 'dashboard'],
    ['mac', '2', 'Digit2', { ctrl: true }, 'urunler'],
    ['mac', '2', 'Digit2', { alt: true }, null],
    ['mac', '2', 'Digit2', { ctrl: true, meta: true }, null],
    ['linux', '3', 'Digit3', { alt: true }, null],
    ['linux', '3', 'Digit3', { ctrl: true }, null],
  ])('%s: %s (%s) with %o opens %s', (platform, key, code, mods, page) => {
    listen(platform);
    const e = press(key, code, mods);
    expect(navigated).toEqual(page ? [page] : []);
    expect(e.defaultPrevented).toBe(page !== null);
  });

  it('leaves the digits alone while the palette or the help is open', () => {
    listen('windows');
    useCommandCenter.setState({ paletteOpen: true });
    press('3', 'Digit3', { alt: true });
    useCommandCenter.setState({ paletteOpen: false, helpOpen: true });
    press('3', 'Digit3', { alt: true });
    expect(navigated).toEqual([]);
  });

  it.each<[Platform, Mods, boolean]>([
    ['windows', { ctrl: true }, true],
    ['linux', { ctrl: true }, true],
    ['mac', { meta: true }, true],
    ['mac', { ctrl: true }, false],
    ['windows', { meta: true }, false],
    ['windows', { ctrl: true, meta: true }, false],
    ['windows', { ctrl: true, shift: true }, false],
    ['windows', { ctrl: true, alt: true }, false],
  ])('%s: K with %o toggles the palette: %s', (platform, mods, toggles) => {
    listen(platform);
    useCommandCenter.setState({ helpOpen: true });
    press('k', 'KeyK', mods);
    expect(state().paletteOpen).toBe(toggles);
    expect(state().helpOpen).toBe(!toggles);
    if (!toggles) return;
    // Pressed again, even from the palette's own search field, it closes.
    press('k', 'KeyK', mods, field);
    expect(state().paletteOpen).toBe(false);
  });

  it('takes the physical K key on another layout', () => {
    listen('windows');
    press('л', 'KeyK', { ctrl: true });
    expect(state().paletteOpen).toBe(true);
  });

  it('opens the help with "?" typed with Shift, outside text fields only', () => {
    listen('linux');
    useCommandCenter.setState({ paletteOpen: true });
    press('?', 'Slash', { shift: true });
    expect(state()).toEqual({ helpOpen: true, paletteOpen: false });
    press('?', 'Slash', { shift: true });
    expect(state().helpOpen).toBe(false);

    const typed = press('?', 'Slash', { shift: true }, field);
    expect(state().helpOpen).toBe(false);
    expect(typed.defaultPrevented).toBe(false);
    for (const mods of [{ ctrl: true, shift: true }, { alt: true, shift: true }, { meta: true, shift: true }]) {
      press('?', 'Slash', mods);
      expect(state().helpOpen).toBe(false);
    }
  });

  it.each<[string, string]>([
    ['a text area', '<textarea></textarea>'],
    ['a select', '<select><option>a</option></select>'],
    ['a search input', '<input type="search">'],
    ['an element with role combobox', '<div role="combobox" tabindex="0"></div>'],
    ['inside content-editable text', '<div contenteditable="true"><span>x</span></div>'],
  ])('lets "?" type in %s', (_name, html) => {
    listen('windows');
    document.body.insertAdjacentHTML('beforeend', html);
    const target = document.body.lastElementChild!.querySelector('span') ?? document.body.lastElementChild!;
    press('?', 'Slash', { shift: true }, target);
    expect(state().helpOpen).toBe(false);
  });

  it.each(['checkbox', 'radio', 'button', 'range', 'color'])('opens the help from an input of type %s', (type) => {
    listen('windows');
    document.body.insertAdjacentHTML('beforeend', `<input type="${type}">`);
    press('?', 'Slash', { shift: true }, document.body.lastElementChild!);
    expect(state().helpOpen).toBe(true);
  });

  it('ignores "?" when single keys are off, but not Ctrl+/', () => {
    listen('windows');
    setSingleKeys(false);
    press('?', 'Slash', { shift: true });
    expect(state().helpOpen).toBe(false);
    press('/', 'Slash', { ctrl: true }, field);
    expect(state().helpOpen).toBe(true);
    press('/', 'Slash', { ctrl: true, alt: true });
    expect(state().helpOpen).toBe(true);
  });

  it('ignores presses already handled or made while composing text', () => {
    listen('windows');
    const handled = new KeyboardEvent('keydown', { key: 'k', code: 'KeyK', ctrlKey: true, bubbles: true, cancelable: true });
    handled.preventDefault();
    act(() => {
      document.body.dispatchEvent(handled);
    });
    const composing = new KeyboardEvent('keydown', { key: 'k', code: 'KeyK', ctrlKey: true, isComposing: true, bubbles: true });
    act(() => {
      document.body.dispatchEvent(composing);
    });
    expect(state().paletteOpen).toBe(false);
  });

  it('ignores a press without a key, as autofill sends them', () => {
    const press = { ctrlKey: true, altKey: false, shiftKey: false, metaKey: false } as unknown as KeyPress;
    const ctx = { platform: 'windows', editable: false, singleKeys: true, paletteOpen: false, helpOpen: false, blockingDialog: false } as const;
    expect(shortcutFor(press, ctx)).toBeNull();
  });

  it('keeps working under its own dialogs but not under another dialog', () => {
    listen('windows');
    document.body.insertAdjacentHTML('beforeend', '<div role="dialog" data-command-center></div>');
    press('k', 'KeyK', { ctrl: true });
    expect(state().paletteOpen).toBe(true);
    press('k', 'KeyK', { ctrl: true });
    document.body.insertAdjacentHTML('beforeend', '<div role="dialog"></div>');
    press('k', 'KeyK', { ctrl: true });
    press('3', 'Digit3', { alt: true });
    expect(state().paletteOpen).toBe(false);
    expect(navigated).toEqual([]);
  });

  describe('under the unsaved-changes dialog', () => {
    let host: HTMLDivElement;
    let root: Root;
    let source: ReturnType<typeof registerUnsavedSource>;
    beforeEach(() => {
      host = document.createElement('div');
      document.body.append(host);
      root = createRoot(host);
      source = registerUnsavedSource(true, () => true, () => {}, 'ayarlar');
    });
    afterEach(() => {
      act(() => guardCancel());
      act(() => root.unmount());
      source.remove();
    });

    it('does nothing for Ctrl+K, "?" or Alt+3', () => {
      listen('windows');
      act(() => root.render(<UnsavedChangesDialog />));
      act(() => {
        tryAction({ type: 'navigate', target: 'musteriler', run: () => {} });
      });
      expect(document.querySelector('[role="alertdialog"]')).not.toBeNull();
      press('k', 'KeyK', { ctrl: true });
      press('?', 'Slash', { shift: true });
      press('3', 'Digit3', { alt: true });
      expect(state()).toEqual({ paletteOpen: false, helpOpen: false });
      expect(navigated).toEqual([]);
    });
  });
});
