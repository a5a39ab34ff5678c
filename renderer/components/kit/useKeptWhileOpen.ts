import { useRef } from 'react';

/**
 * The choices an open form was drawn with (rooms, spaces), kept while a read
 * they come from fails or reads again: the user's pick stays among them and
 * the save waits for the read (FormDialog `reads`). A fresh answer replaces
 * them; closing the form forgets them.
 */
export function useKeptWhileOpen<T>(value: T | null, open: boolean): T | null {
  const kept = useRef<T | null>(null);
  if (!open) kept.current = null;
  else if (value !== null) kept.current = value;
  return value ?? kept.current;
}
