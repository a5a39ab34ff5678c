// The one way a page writes. A write takes the scope (business and branch)
// when it starts and applies its answer (store, toasts, forms, dialogs,
// "saved" marks) only while the user is still in it; it marks its own row
// busy, so other rows stay free and a second start of a busy row does
// nothing; and it does not start while a read it is built from is not ok.
// A write of a whole record or list reads the stored one afresh inside
// `work` (`kit.fresh`) and applies only the user's change (lib/listWrite),
// measured against the copy the edit started from (`kit.change`); a status
// change goes through `kit.changeStatus`, which sends it only while the stored
// status is still the one its button was drawn for. Reading a
// resource afresh takes its turn: writes of one resource run one at a time
// across the panel. An answer dropped because the user left its scope still
// has that scope's reads asked again, so going back shows what is stored.
// Every run is the panel's until it answers: it is counted by the
// unsaved-changes guard (leaving asks), a failure after the user left is told
// where the user is, naming where it was sent from, with what it sent kept
// for the return (`keep`), and a send that got no answer is no failure: the
// reads are asked again and the user is told the page shows what is stored.
import { useCallback, useRef } from 'react';
import { apiClient, fetchJson, noAnswer } from '@/lib/api';
import { revalidateReads } from '@/lib/cache';
import { holdUntilReadAgain } from '@/lib/rereads';
import { applyRecordChange, ListEntryGone } from '@/lib/listWrite';
import { currentScope, stillIn, type Scope, type ScopeLevel } from '@/lib/scope';
import { knownPlaceName } from '@/lib/door';
import { fill, textsFor } from '@/lib/i18n';
import { startRunningWrite } from '@/lib/navigation';
import { pageTitle, shownPage } from '@/lib/panel';
import { StatusChanged } from '@/lib/status';
import { useStore, type BusinessEntry, type ValueScope } from '@/lib/store';
import { showToast } from '@/lib/toast';
import type { EditStart } from './editStart';
import { keepEdit, type LeftAt } from './leftSave';
import { useSectionReads } from './sectionReads';
import { useBusySet } from './useBusySet';
import { HeldTurn, turnOf, type RecordRef } from './writeTurns';

export type { RecordRef } from './writeTurns';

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
  /** Switches as drawn for the write's own branch: taken only while that branch is selected. */
  setBusinessFeatures: (features: Record<string, unknown>) => void;
  /**
   * The business record as stored after the write: its switches, with the
   * branch selected now laid over them, are taken in any branch of the write's
   * business, never after a business switch.
   */
  setStoredFeatures: (entry: BusinessEntry) => void;
  setModules: (modules: Record<string, unknown>) => void;
  setBusinessType: (type: string | null) => void;
}

export interface WriteKit {
  /** The scope the write started in. */
  scope: Scope;
  /** One request to the service. */
  send: <T = unknown>(method: WriteMethod, path: string, body?: unknown, options?: SendOptions) => Promise<T>;
  /**
   * The stored value as the service has it now, never a cached copy. The read
   * takes the turn of what the write changes (`turnOf`): by default the value
   * at `path` itself (a whole record or list); a write of one record of a list
   * names that record, so writes of other records of the list need not wait
   * for it.
   */
  fresh: <T = unknown>(path: string, record?: RecordRef) => Promise<T>;
  /**
   * The stored record read afresh (`read`, through `fresh`) with the user's
   * change laid on it: the change from the copy the edit started from to
   * `edited`. Throws ListEntryGone when `read` finds no record.
   */
  change: <T>(read: () => Promise<T | null | undefined>, edit: EditStart<T>, edited: T) => Promise<T>;
  /**
   * The one way a status changes: reads the stored record afresh in its own
   * turn, refuses with StatusChanged (whose text the page shows as a failed
   * write) unless its status is still the one the button was drawn for, and
   * only then sends the request, built from that stored answer. The turn is
   * held until the answer, so a second change of the record, from any page,
   * is checked against what the first stored.
   */
  changeStatus: <T = unknown>(change: StatusChange) => Promise<T>;
  /**
   * The check alone, for a form that changes a status beside other fields
   * (it goes on to `fresh` and `change` in the same turn).
   */
  expectStatus: (check: StatusCheck) => Promise<void>;
  /** Whether the user is still in the write's scope (a write of several steps runs all of them either way). */
  current: () => boolean;
}

interface StatusRead {
  /** Where the record is read afresh: a list holding it, or the record itself. */
  path: string;
  record: RecordRef;
  /** The record's status in that answer; nothing for a record that is gone. */
  status: (answer: unknown) => string | null | undefined;
}

/**
 * What the press was drawn for: one status (`drawnFor`), or, for a press that
 * applies to a record whatever its progress, the stored statuses it still
 * applies to (`allows`; a paid order may be one being prepared, never one
 * cancelled).
 */
export type StatusCheck = StatusRead & ({ drawnFor: string; allows?: never } | { allows: (stored: string | null) => boolean; drawnFor?: never });

export interface StatusRequest {
  method: WriteMethod;
  path: string;
  body?: unknown;
}

export type StatusChange = StatusCheck & {
  /** The request that changes the status, built from the stored answer the check read. */
  request: (stored: unknown) => StatusRequest;
};

export interface WriteRun<R> {
  /** The row (or form) the write is about; it stays busy until this write's answer. */
  row?: string;
  /** Reads this one write is built from besides the hook's own. */
  needs?: readonly ReadyRead[];
  /**
   * Keys of reads the write changes that name neither its business nor are
   * among its needs (a conversation's messages): asked again with them when
   * its answer is dropped, without holding the write back.
   */
  changes?: readonly string[];
  /**
   * Reads whose stored value the write changes: once it is stored they are
   * read again, and until then the page gets nothing from them (the read
   * before the write is old), so that it draws the new value or waits.
   */
  rereads?: readonly ReadyRead[];
  /**
   * The scope of the record this one write changes, where it differs from the
   * hook's: a list may hold business-wide records beside a branch's own.
   */
  level?: ScopeLevel;
  work: (kit: WriteKit) => Promise<R>;
  /** What it writes, in the user's words, for the toast of a failure told elsewhere (default: the page's changes). */
  label?: string;
  /**
   * What the user sent (with what was typed since), kept under `name` when
   * the write fails after the user left: its form takes it back on the return
   * (`takeKeptEdit(name)`).
   */
  keep?: { name: string; value: () => unknown };
  /**
   * Started by the page itself, not the user (a conversation marked read as
   * it opens): leaving does not wait for it, and its failure is nobody's news.
   */
  unasked?: boolean;
  /** The answer, applied only in the scope the write started in. */
  done?: (answer: R, store: ScopedStore) => void;
  /** The failure, shown only in the scope the write started in. */
  failed?: (error: unknown) => void;
}

export type WriteOutcome<R> =
  | { status: 'done'; answer: R }
  | { status: 'failed'; error: unknown }
  /** The user left the write's scope before its answer: nothing was applied (`error`: the write failed, told where the user is). */
  | { status: 'left'; error?: unknown }
  /** A request went out and no answer came (the client's limit, a lost line): the reads are asked again and show what is stored. */
  | { status: 'unknown' }
  /** Not started: the row was busy or a read it needs is not ok. */
  | { status: 'refused' };

export interface ReadyRead {
  ok: boolean;
  /** The read's key: asked again when the write's answer is dropped or its status check refuses. */
  key?: string | null;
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

/** Whether the service took the write, the user still in its scope or not. */
export function wasStored(outcome: WriteOutcome<unknown>): boolean {
  return outcome.status === 'done' || (outcome.status === 'left' && !('error' in outcome));
}

/**
 * What a form's save answers: its write's outcome, for the kit to read, or
 * (a save that needs no write, or was refused before one) whether it holds.
 */
export type SaveAnswer = WriteOutcome<unknown> | boolean | void;

/** Whether a save's answer means stored: the kit's reading of a write's outcome, the same for every form. */
export function saveStored(answer: SaveAnswer): boolean {
  if (answer === undefined || typeof answer === 'boolean') return answer !== false;
  // Not called failed: the form follows the re-read, which shows what is stored.
  return answer.status === 'unknown' || wasStored(answer);
}

/** A request that went out and got no answer: whether it was stored is not known. */
export class UnknownOutcome extends Error {
  constructor(readonly cause: unknown) {
    super('no answer');
  }
}

/** Where a write was sent from, as the user reads it: business — branch — page. */
function placeOf(at: { businessId: string | null; branchId: string | null; page: string }): string {
  const language = useStore.getState().language;
  const t = textsFor(language);
  const { business, branch } = knownPlaceName(at.businessId, at.branchId, language);
  return [business ?? at.businessId ?? '', branch, pageTitle(t, at.page)].filter(Boolean).join(' — ');
}

function tell(text: 'leftSaveFailed' | 'unknownOutcome', at: { businessId: string | null; branchId: string | null; page: string }, label?: string): void {
  const t = textsFor(useStore.getState().language);
  showToast(fill(t.unsavedChanges[text], { where: placeOf(at), what: label || t.unsavedChanges.changes }), {
    tone: text === 'leftSaveFailed' ? 'error' : 'info',
    durationMs: 8000,
  });
}

/** The store's business values bound to `scope`. */
export function boundStore(scope: ValueScope): ScopedStore {
  const s = useStore.getState();
  return {
    setBusinessFeatures: (features) => s.setBusinessFeatures(scope, features),
    setStoredFeatures: (entry) => s.setStoredFeatures(scope, entry),
    setModules: (modules) => s.setModules(scope, modules),
    setBusinessType: (type) => s.setBusinessType(scope, type),
  };
}

function kitFor(scope: Scope, level: ScopeLevel, turn: HeldTurn): WriteKit {
  const fresh = async <T,>(path: string, record?: RecordRef) => {
    await turn.take(turnOf(path, record));
    return fetchJson<T>(path);
  };
  const send = async <T,>(method: WriteMethod, path: string, body?: unknown, options: SendOptions = {}) => {
    const { onUploadProgress, ...rest } = options;
    try {
      const res = await apiClient.request<T>({
        method,
        url: path,
        data: body,
        ...rest,
        ...(onUploadProgress ? { onUploadProgress: (e) => onUploadProgress(e.total ? e.loaded / e.total : 0) } : {}),
      });
      return res.data;
    } catch (error) {
      throw noAnswer(error) ? new UnknownOutcome(error) : error;
    }
  };
  /** The stored answer, once its status is the one drawn. */
  const checked = async ({ path, record, status, drawnFor, allows }: StatusCheck): Promise<unknown> => {
    const answer = await fresh(path, record);
    const stored = status(answer) ?? null;
    if (allows ? !allows(stored) : stored !== drawnFor) throw new StatusChanged(stored, useStore.getState().language);
    return answer;
  };
  return {
    scope,
    send,
    fresh,
    change: async <T,>(read: () => Promise<T | null | undefined>, edit: EditStart<T>, edited: T) => {
      const stored = await read();
      if (stored === null || stored === undefined) throw new ListEntryGone();
      return applyRecordChange(stored, edit.from, edited);
    },
    changeStatus: async <T,>(change: StatusChange) => {
      const { method, path, body } = change.request(await checked(change));
      return send<T>(method, path, body);
    },
    expectStatus: async (check: StatusCheck) => {
      await checked(check);
    },
    current: () => stillIn(scope, level),
  };
}

/** Whether a read's key is about the business (its id in the query, or its address). */
function aboutBusiness(key: string, businessId: string | null, slug: string | null): boolean {
  if (businessId && key.includes(`businessId=${encodeURIComponent(businessId)}`)) return true;
  return !!slug && (key.includes(`/${slug}/`) || key.endsWith(`/${slug}`));
}

/** Asks the reads again: shown ones now, the others when they are shown next (never from a cached answer). */
function readAgain(keys: ReadonlySet<string>, business?: { id: string | null; slug: string | null }): void {
  void revalidateReads((key) => keys.has(key) || (!!business && aboutBusiness(key, business.id, business.slug)));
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
  const needsRef = useRef(needs);
  needsRef.current = needs;
  const { isBusy: rowBusy, run: runBusy, anyBusy } = busy;

  const run = useCallback(
    async <R,>({ row = FORM_ROW, needs: own = [], changes = [], rereads = [], level: runLevel, work, done, failed, label, keep, unasked = false }: WriteRun<R>): Promise<WriteOutcome<R>> => {
      if (running.current.has(row) || !readyRef.current || !own.every((r) => r.ok)) return { status: 'refused' };
      running.current.add(row);
      const scope = currentScope();
      const { businessSlug: slug, activePage } = useStore.getState();
      const page = shownPage(activePage);
      const keys = new Set([...[...needsRef.current, ...own, ...rereads].flatMap((r) => (r.key ? [r.key] : [])), ...changes]);
      const turn = new HeldTurn();
      const at = runLevel ?? level;
      const from = { businessId: scope.businessId, branchId: scope.branchId, page };
      const guard = unasked ? { end: () => {} } : startRunningWrite({ ...from, label: label ?? '' });
      // Off its page (kept alive, hidden) or out of its scope, the page's own failure line is seen by nobody.
      const away = () => !stillIn(scope, at) || shownPage(useStore.getState().activePage) !== page;
      const leftFailure = () => {
        if (unasked) return;
        tell('leftSaveFailed', from, label);
        if (!keep) return;
        const kept: LeftAt = { ...from, branchId: at === 'business' ? null : scope.branchId, session: scope.session };
        keepEdit(keep.name, kept, keep.value());
      };
      try {
        const answer = await runBusy(row, async () => {
          try {
            return await work(kitFor(scope, at, turn));
          } finally {
            turn.give();
          }
        });
        if (!stillIn(scope, at)) {
          readAgain(keys, { id: scope.businessId, slug });
          return { status: 'left' };
        }
        holdUntilReadAgain(
          rereads.flatMap((r) => (r.key ? [r.key] : [])),
          (key) => revalidateReads(key),
        );
        done?.(answer, boundStore(scope));
        return { status: 'done', answer };
      } catch (error) {
        if (error instanceof UnknownOutcome) {
          readAgain(keys, { id: scope.businessId, slug });
          if (!unasked) tell('unknownOutcome', from, label);
          return { status: 'unknown' };
        }
        if (!stillIn(scope, at)) {
          readAgain(keys, { id: scope.businessId, slug });
          leftFailure();
          return { status: 'left', error };
        }
        if (away()) leftFailure();
        // Refused on what is stored now: the reads show it.
        if (error instanceof StatusChanged || error instanceof ListEntryGone) readAgain(keys);
        failed?.(error);
        return { status: 'failed', error };
      } finally {
        running.current.delete(row);
        guard.end();
      }
    },
    [runBusy, level],
  );

  const isBusy = useCallback((row: string = FORM_ROW) => rowBusy(row), [rowBusy]);
  return { ready, isBusy, anyBusy, run };
}
