// The one way a page writes. A write takes the scope (business and branch)
// when it starts and applies its answer (store, toasts, forms, dialogs,
// "saved" marks) only while the user is still in it; it marks its own row
// busy, so other rows stay free and a second start of a busy row does
// nothing; and it does not start while a read it is built from is not ok.
// A write of a whole record or list reads the stored one afresh inside
// `work` (`kit.fresh`) and applies only the user's change (lib/listWrite).
import { useCallback, useRef } from 'react';
import { apiClient, fetchJson } from '@/lib/api';
import { currentScope, stillIn, type Scope, type ScopeLevel } from '@/lib/scope';
import { useStore } from '@/lib/store';
import { useSectionReads } from './sectionReads';
import { useBusySet } from './useBusySet';

export type WriteMethod = 'post' | 'put' | 'patch' | 'delete';

export interface SendOptions {
  params?: Record<string, unknown>;
  headers?: Record<string, string>;
  timeout?: number;
  /** For uploads: how far the body has gone, from 0 to 1. */
  onUploadProgress?: (fraction: number) => void;
}

/** The business-scoped values of the store, bound to the write's own scope. */
export interface ScopedStore {
  setBusinessFeatures: (features: Record<string, unknown>) => void;
  setModules: (modules: Record<string, unknown>) => void;
  setBusinessType: (type: string | null) => void;
}

export interface WriteKit {
  /** The scope the write started in. */
  scope: Scope;
  /** One request to the service. */
  send: <T = unknown>(method: WriteMethod, path: string, body?: unknown, options?: SendOptions) => Promise<T>;
  /** The stored value as the service has it now, never a cached copy. */
  fresh: <T = unknown>(path: string) => Promise<T>;
  /** Whether the user is still in the write's scope (a write of several steps stops between them when not). */
  current: () => boolean;
}

export interface WriteRun<R> {
  /** The row (or form) the write is about; it stays busy until this write's answer. */
  row?: string;
  /** Reads this one write is built from besides the hook's own. */
  needs?: readonly ReadyRead[];
  work: (kit: WriteKit) => Promise<R>;
  /** The answer, applied only in the scope the write started in. */
  done?: (answer: R, store: ScopedStore) => void;
  /** The failure, shown only in the scope the write started in. */
  failed?: (error: unknown) => void;
}

export type WriteOutcome<R> =
  | { status: 'done'; answer: R }
  | { status: 'failed'; error: unknown }
  /** The user left the write's scope before its answer: nothing was applied. */
  | { status: 'left' }
  /** Not started: the row was busy or a read it needs is not ok. */
  | { status: 'refused' };

export interface ReadyRead {
  ok: boolean;
}

export interface Write {
  /** Every read the write is built from is ok. */
  ready: boolean;
  isBusy: (row?: string) => boolean;
  /** Some row of this hook is busy. */
  anyBusy: boolean;
  run: <R>(run: WriteRun<R>) => Promise<WriteOutcome<R>>;
}

const FORM_ROW = '';

function boundStore(scope: Scope): ScopedStore {
  const s = useStore.getState();
  return {
    setBusinessFeatures: (features) => s.setBusinessFeatures(scope, features),
    setModules: (modules) => s.setModules(scope, modules),
    setBusinessType: (type) => s.setBusinessType(scope, type),
  };
}

function kitFor(scope: Scope, level: ScopeLevel): WriteKit {
  return {
    scope,
    send: async <T,>(method: WriteMethod, path: string, body?: unknown, options: SendOptions = {}) => {
      const { onUploadProgress, ...rest } = options;
      const res = await apiClient.request<T>({
        method,
        url: path,
        data: body,
        ...rest,
        ...(onUploadProgress ? { onUploadProgress: (e) => onUploadProgress(e.total ? e.loaded / e.total : 0) } : {}),
      });
      return res.data;
    },
    fresh: <T,>(path: string) => fetchJson<T>(path),
    current: () => stillIn(scope, level),
  };
}

/**
 * `needs`: the reads every write of this hook is built from. `level`: a
 * business-wide write (`'business'`) keeps its answer across a branch change.
 */
export function useWrite({ needs = [], level = 'branch' }: { needs?: readonly ReadyRead[]; level?: ScopeLevel } = {}): Write {
  const busy = useBusySet();
  const running = useRef(new Set<string>());
  // Inside a section whose read failed on a re-read, what it drew is kept but not current: its writes wait.
  const section = useSectionReads();
  const ready = section.ok && needs.every((r) => r.ok);
  const readyRef = useRef(ready);
  readyRef.current = ready;
  const { isBusy: rowBusy, run: runBusy, anyBusy } = busy;

  const run = useCallback(
    async <R,>({ row = FORM_ROW, needs: own = [], work, done, failed }: WriteRun<R>): Promise<WriteOutcome<R>> => {
      if (running.current.has(row) || !readyRef.current || !own.every((r) => r.ok)) return { status: 'refused' };
      running.current.add(row);
      const scope = currentScope();
      try {
        const answer = await runBusy(row, () => work(kitFor(scope, level)));
        if (!stillIn(scope, level)) return { status: 'left' };
        done?.(answer, boundStore(scope));
        return { status: 'done', answer };
      } catch (error) {
        if (!stillIn(scope, level)) return { status: 'left' };
        failed?.(error);
        return { status: 'failed', error };
      } finally {
        running.current.delete(row);
      }
    },
    [runBusy, level],
  );

  const isBusy = useCallback((row: string = FORM_ROW) => rowBusy(row), [rowBusy]);
  return { ready, isBusy, anyBusy, run };
}
