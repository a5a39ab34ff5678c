import type { LucideIcon } from 'lucide-react';
import { ClipboardPaste, Copy, Scissors, TextSelect } from '@/lib/frameIcons';
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useTexts } from '@/lib/texts';

export type MenuAction = 'cut' | 'copy' | 'paste' | 'selectAll';
export interface MenuItem {
  action: MenuAction;
  disabled: boolean;
}

type Field = HTMLInputElement | HTMLTextAreaElement;

interface MenuState {
  x: number;
  y: number;
  items: MenuItem[];
  target: HTMLElement | null;
  range: Range | null;
  selectionText: string;
  opener: HTMLElement | null;
}

const EDITABLE_TYPES = ['text', 'search', 'url', 'tel', 'email', 'password', 'number'];
// These types keep their selection positions from the page.
const NO_POSITIONS = ['email', 'number'];

const ICONS: Record<MenuAction, LucideIcon> = {
  cut: Scissors,
  copy: Copy,
  paste: ClipboardPaste,
  selectAll: TextSelect,
};

function inputType(el: HTMLInputElement): string {
  return (el.getAttribute('type') ?? 'text').toLowerCase();
}

function isField(el: Element | null): el is Field {
  if (el instanceof HTMLTextAreaElement) return true;
  return el instanceof HTMLInputElement && EDITABLE_TYPES.includes(inputType(el));
}

function offersPositions(el: Field): boolean {
  return !(el instanceof HTMLInputElement && NO_POSITIONS.includes(inputType(el)));
}

function documentSelection(): string {
  return window.getSelection()?.toString() ?? '';
}

/** The menu's items for a context-menu event's target, or null when it is not editable. */
export function editableItems(target: Element | null): MenuItem[] | null {
  let readOnly: boolean;
  let secret: boolean;
  let selected: boolean;
  if (isField(target)) {
    readOnly = target.readOnly || target.disabled;
    secret = target instanceof HTMLInputElement && inputType(target) === 'password';
    if (offersPositions(target) && target.selectionStart !== null && target.selectionEnd !== null) {
      selected = target.selectionEnd > target.selectionStart;
    } else {
      selected = documentSelection() !== '';
    }
  } else if (target instanceof HTMLElement && target.isContentEditable) {
    readOnly = false;
    secret = false;
    selected = documentSelection() !== '';
  } else {
    return null;
  }
  return [
    { action: 'cut', disabled: !selected || secret || readOnly },
    { action: 'copy', disabled: !selected || secret },
    { action: 'paste', disabled: readOnly },
    { action: 'selectAll', disabled: false },
  ];
}

async function writeClipboard(text: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    // A refused write leaves the clipboard as it was.
  }
}

async function readClipboard(): Promise<string | null> {
  try {
    return await navigator.clipboard.readText();
  } catch {
    return null;
  }
}

function insertIntoField(field: Field, text: string): void {
  field.focus();
  if (!offersPositions(field)) {
    if (text === '') document.execCommand('delete');
    else document.execCommand('insertText', false, text);
    return;
  }
  const start = field.selectionStart ?? field.value.length;
  const end = field.selectionEnd ?? start;
  field.setRangeText(text, start, end, 'end');
  field.dispatchEvent(new Event('input', { bubbles: true }));
}

function selectedInField(field: Field, fallback: string): string {
  if (!offersPositions(field) || field.selectionStart === null || field.selectionEnd === null) return fallback;
  return field.value.slice(field.selectionStart, field.selectionEnd);
}

async function run(action: MenuAction, menu: MenuState): Promise<void> {
  const { target } = menu;
  if (!target) {
    if (action === 'copy') await writeClipboard(menu.selectionText);
    menu.opener?.focus({ preventScroll: true });
    return;
  }
  if (isField(target)) {
    const text = selectedInField(target, menu.selectionText);
    if (action === 'copy') {
      await writeClipboard(text);
      target.focus();
    } else if (action === 'cut') {
      await writeClipboard(text);
      insertIntoField(target, '');
    } else if (action === 'paste') {
      const pasted = await readClipboard();
      if (pasted !== null) insertIntoField(target, pasted);
    } else {
      target.focus();
      target.select();
    }
    return;
  }
  target.focus();
  const selection = window.getSelection();
  if (menu.range && selection) {
    selection.removeAllRanges();
    selection.addRange(menu.range);
  }
  if (action === 'copy') {
    await writeClipboard(menu.selectionText);
  } else if (action === 'cut') {
    await writeClipboard(menu.selectionText);
    document.execCommand('delete');
  } else if (action === 'paste') {
    const pasted = await readClipboard();
    if (pasted !== null) document.execCommand('insertText', false, pasted);
  } else {
    document.execCommand('selectAll');
  }
}

/** The small cut, copy, paste and select-all menu that replaces the webview's own. */
export default function TextMenu() {
  const { t } = useTexts();
  const [menu, setMenu] = useState<MenuState | null>(null);
  const [position, setPosition] = useState<{ left: number; top: number } | null>(null);
  const box = useRef<HTMLDivElement>(null);
  const menuRef = useRef(menu);
  menuRef.current = menu;

  const close = useCallback((restoreFocus: boolean) => {
    const current = menuRef.current;
    if (!current) return;
    setMenu(null);
    setPosition(null);
    if (restoreFocus) current.opener?.focus({ preventScroll: true });
  }, []);

  useEffect(() => {
    const onContextMenu = (e: MouseEvent) => {
      if (e.defaultPrevented) return;
      if (box.current && box.current.contains(e.target as Node)) {
        e.preventDefault();
        return;
      }
      const target = e.target instanceof Element ? e.target : null;
      const editable = editableItems(target);
      e.preventDefault();
      const selectionText = documentSelection();
      let items: MenuItem[];
      if (editable) items = editable;
      else items = selectionText.trim() ? [{ action: 'copy', disabled: false }] : [];
      if (items.length === 0) {
        close(false);
        return;
      }
      const selection = window.getSelection();
      setPosition(null);
      setMenu({
        x: e.clientX,
        y: e.clientY,
        items,
        target: items.length > 1 ? (target as HTMLElement) : null,
        range: selection && selection.rangeCount > 0 ? selection.getRangeAt(0).cloneRange() : null,
        selectionText,
        opener: document.activeElement as HTMLElement | null,
      });
    };
    document.addEventListener('contextmenu', onContextMenu);
    return () => document.removeEventListener('contextmenu', onContextMenu);
  }, [close]);

  useEffect(() => {
    if (!menu) return;
    const onDown = (e: MouseEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) close(false);
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        e.stopPropagation();
        close(true);
      }
    };
    const onGone = () => close(false);
    document.addEventListener('mousedown', onDown, true);
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('scroll', onGone, true);
    window.addEventListener('blur', onGone);
    window.addEventListener('resize', onGone);
    return () => {
      document.removeEventListener('mousedown', onDown, true);
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('scroll', onGone, true);
      window.removeEventListener('blur', onGone);
      window.removeEventListener('resize', onGone);
    };
  }, [menu, close]);

  useLayoutEffect(() => {
    if (!menu || !box.current) return;
    const { width, height } = box.current.getBoundingClientRect();
    let left = menu.x;
    let top = menu.y;
    if (left + width > window.innerWidth - 4) left = Math.max(4, menu.x - width);
    if (top + height > window.innerHeight - 4) top = Math.max(4, menu.y - height);
    setPosition({ left, top });
    const first = box.current.querySelector<HTMLButtonElement>('button:not([disabled])');
    first?.focus({ preventScroll: true });
  }, [menu]);

  if (!menu) return null;

  const enabled = () => [...(box.current?.querySelectorAll<HTMLButtonElement>('button:not([disabled])') ?? [])];
  const onMenuKey = (e: React.KeyboardEvent) => {
    const items = enabled();
    const at = items.indexOf(document.activeElement as HTMLButtonElement);
    let next: number | null = null;
    if (e.key === 'ArrowDown') next = at < 0 || at === items.length - 1 ? 0 : at + 1;
    else if (e.key === 'ArrowUp') next = at <= 0 ? items.length - 1 : at - 1;
    else if (e.key === 'Home') next = 0;
    else if (e.key === 'End') next = items.length - 1;
    else if (e.key === 'Tab') {
      e.preventDefault();
      close(true);
      return;
    }
    if (next !== null && items[next]) {
      e.preventDefault();
      items[next].focus({ preventScroll: true });
    }
  };

  return (
    <div
      ref={box}
      role="menu"
      aria-label={t.a11y.textMenu}
      data-text-menu
      data-testid="text-menu"
      className="fixed z-[9999] min-w-[180px] rounded-md border border-border bg-popover p-1 text-sm text-popover-foreground shadow-2xl"
      style={{
        left: position?.left ?? menu.x,
        top: position?.top ?? menu.y,
        visibility: position ? 'visible' : 'hidden',
      }}
      onMouseDown={(e) => e.preventDefault()}
      onKeyDown={onMenuKey}
    >
      {menu.items.map(({ action, disabled }) => {
        const Icon = ICONS[action];
        return (
          <button
            key={action}
            type="button"
            role="menuitem"
            disabled={disabled}
            tabIndex={-1}
            data-action={action}
            className="flex w-full items-center gap-2 rounded px-2 py-1.5 text-left outline-none hover:bg-muted focus:bg-muted disabled:opacity-40"
            onClick={() => {
              const current = menu;
              setMenu(null);
              setPosition(null);
              void run(action, current);
            }}
          >
            <Icon size={14} aria-hidden />
            {t.contextMenu[action]}
          </button>
        );
      })}
    </div>
  );
}
