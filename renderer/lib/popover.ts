import { useEffect, useRef, type RefObject } from 'react';
import { pushEscape } from './navigation';

/** While a popover is open, Escape (when it is the topmost layer) or a press outside `box` closes it. */
export function usePopoverDismiss(open: boolean, box: RefObject<HTMLElement | null>, close: () => void): void {
  const closeRef = useRef(close);
  closeRef.current = close;
  useEffect(() => {
    if (!open) return;
    const popEscape = pushEscape(() => closeRef.current());
    const onDown = (e: MouseEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) closeRef.current();
    };
    document.addEventListener('mousedown', onDown);
    return () => {
      popEscape();
      document.removeEventListener('mousedown', onDown);
    };
  }, [open, box]);
}
