// One toast at a time, shown by the frame's toast viewer.
import { create } from 'zustand';

export type ToastTone = 'info' | 'success' | 'error';

export interface ToastAction {
  label: string;
  onClick: () => void;
}

export interface Toast {
  message: string | null;
  id: string | null;
  tone: ToastTone;
  durationMs: number;
  action: ToastAction | null;
  nonce: number;
}

export interface ToastOptions {
  id?: string;
  tone?: ToastTone;
  durationMs?: number;
  action?: ToastAction | null;
  /** A showing toast of the same id takes the new text (a value that moves on, like the zoom). */
  update?: boolean;
}

export const useToastStore = create<{ toast: Toast | null }>(() => ({ toast: null }));

let nonce = 0;

export function showToast(message: string | null, options: ToastOptions = {}): void {
  const current = useToastStore.getState().toast;
  if (options.id != null && current && current.id === options.id) {
    if (options.update && current.message !== message) useToastStore.setState({ toast: { ...current, message, nonce: ++nonce } });
    return;
  }
  nonce += 1;
  useToastStore.setState({
    toast: {
      message,
      id: options.id ?? null,
      tone: options.tone ?? 'info',
      durationMs: options.durationMs ?? 4000,
      action: options.action ?? null,
      nonce,
    },
  });
}

export function hideToast(): void {
  useToastStore.setState({ toast: null });
}
