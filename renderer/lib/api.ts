// The one HTTP client of the panel, its cached-read hook and the texts of
// failed requests. An expired access token is renewed through the desktop
// shell, once for all requests that are waiting at that moment.
import axios, { AxiosError, AxiosHeaders, type InternalAxiosRequestConfig } from 'axios';
import { useCallback, useEffect, useMemo, useRef } from 'react';
import type { GenericSchema } from 'valibot';
import useSWR, { useSWRConfig, type SWRConfiguration, type SWRResponse } from 'swr';
import { API_BASE_URL, SITE_ORIGIN, WEB_BASE_URL } from './config';
import { getDesktopBridge } from './desktop';
import { useAwaitingReadAgain } from './rereads';
import { normalizeLanguage } from './i18n';
import { sessionGeneration } from './session';
import { useStore, type StoredUser } from './store';
import { showToast } from './toast';

export const REQUEST_TIMEOUT_MS = 15_000;
export const DEDUPE_INTERVAL_MS = 20_000;

// ---- client header -------------------------------------------------------

const VERSION_PATTERN = /^[0-9A-Za-z.+_-]{1,32}$/;
let programVersion: string | null = null;

export function clientHeaderValue(): string {
  return programVersion ? `desktop/${programVersion}` : 'desktop';
}

export function clientHeaders(): Record<string, string> {
  return { 'X-Movark-Client': clientHeaderValue() };
}

/** Takes the shell's version answer; only a well-formed one is kept, once. */
export function acceptProgramVersion(answer: unknown): void {
  if (programVersion === null && typeof answer === 'string' && VERSION_PATTERN.test(answer)) {
    programVersion = answer;
  }
}

if (typeof window !== 'undefined') {
  getDesktopBridge()?.invoke('app:version').then(acceptProgramVersion, () => {});
}

// ---- device information --------------------------------------------------

export type DeviceInfo = { device?: { label: string } };
let deviceInfoPromise: Promise<DeviceInfo> | null = null;

async function askDeviceInfo(): Promise<DeviceInfo> {
  const bridge = getDesktopBridge();
  if (!bridge) return {};
  try {
    const answer = await bridge.invoke('device:label');
    if (typeof answer !== 'string') return {};
    const label = answer.trim().slice(0, 64);
    return label ? { device: { label } } : {};
  } catch {
    return {};
  }
}

export function deviceInfo(): Promise<DeviceInfo> {
  deviceInfoPromise ??= askDeviceInfo();
  return deviceInfoPromise;
}

// ---- the client ----------------------------------------------------------

type RetryConfig = InternalAxiosRequestConfig & { _movarkRetry?: boolean };

export const apiClient = axios.create({ timeout: REQUEST_TIMEOUT_MS });

function originOf(url: string): string | null {
  try {
    return new URL(url).origin;
  } catch {
    return null;
  }
}

/** Whether a request is addressed to the service's API (and may carry the token). */
export function targetsApi(config: { baseURL?: string; url?: string }, apiBaseUrl: string): boolean {
  const url = config.url ?? '';
  let target: string | null;
  if (/^[a-z][a-z0-9+.-]*:/i.test(url) || url.startsWith('//')) {
    target = originOf(new URL(url, apiBaseUrl).href);
  } else {
    target = originOf(config.baseURL ?? apiBaseUrl);
  }
  return target !== null && target === originOf(apiBaseUrl);
}

apiClient.interceptors.request.use((config) => {
  const state = useStore.getState();
  if (!config.baseURL) config.baseURL = state.apiBaseUrl;
  const headers = AxiosHeaders.from(config.headers);
  if (state.token && targetsApi(config, state.apiBaseUrl)) {
    headers.set('Authorization', `Bearer ${state.token}`);
  } else {
    headers.delete('Authorization');
  }
  // The texts' language: a stored one the panel has no texts for counts as Turkish.
  headers.set('Accept-Language', normalizeLanguage(state.language));
  headers.set('X-Movark-Client', clientHeaderValue());
  config.headers = headers;
  return config;
});

function sentToken(config: InternalAxiosRequestConfig): string | null {
  const value = AxiosHeaders.from(config.headers).get('Authorization');
  if (typeof value !== 'string' || !value.startsWith('Bearer ')) return null;
  return value.slice('Bearer '.length) || null;
}

// ---- single-flight refresh ------------------------------------------------

interface AuthRefreshResult {
  ok?: unknown;
  token?: unknown;
  user?: unknown;
  rejected?: unknown;
}

let refreshInFlight: Promise<string> | null = null;

async function runRefresh(staleToken: string | null): Promise<string> {
  const generation = sessionGeneration.current();
  const bridge = getDesktopBridge();
  if (!bridge) throw new Error('No desktop bridge');
  let answer: AuthRefreshResult | null;
  try {
    answer = (await bridge.invoke('auth:refresh', {
      apiBaseUrl: useStore.getState().apiBaseUrl,
      staleToken,
    })) as AuthRefreshResult | null;
  } catch {
    throw new Error('Refresh unavailable');
  }
  const token = answer?.token;
  if (answer?.ok !== true || typeof token !== 'string' || token === '') {
    const rejected = answer?.rejected === true;
    if (rejected && sessionGeneration.isCurrent(generation)) {
      useStore.getState().endSessionRemotely('refresh');
    }
    throw new Error(rejected ? 'Refresh rejected' : 'Refresh failed');
  }
  if (!sessionGeneration.isCurrent(generation) || !useStore.getState().user) {
    throw new Error('Session changed during refresh');
  }
  const user = answer.user && typeof answer.user === 'object' ? (answer.user as StoredUser) : null;
  useStore.getState().applyRefreshed(user, token);
  return token;
}

/** Renews the access token once for every caller waiting at the same time. */
export function refreshSession(staleToken: string | null): Promise<string> {
  if (!refreshInFlight) {
    refreshInFlight = runRefresh(staleToken).finally(() => {
      refreshInFlight = null;
    });
  }
  return refreshInFlight;
}

apiClient.interceptors.response.use(undefined, async (error: unknown) => {
  if (!axios.isAxiosError(error) || error.response?.status !== 401 || !error.config) throw error;
  const config = error.config as RetryConfig;
  if (config._movarkRetry) throw error;
  config._movarkRetry = true;
  const state = useStore.getState();
  // Requests elsewhere than the API never touch the session.
  if (!targetsApi(config, state.apiBaseUrl)) throw error;
  const sent = sentToken(config);
  if (!state.canRefresh) {
    // Only a request that carried the session can end it: a 401 of a
    // request without a token (a wrong password at sign-in) is just an answer.
    // A late answer to a request of a session that has already ended ends nothing.
    if (sent && sent === state.token) state.logout();
    throw error;
  }
  if (!refreshInFlight && state.token && sent && state.token !== sent) {
    return apiClient(config);
  }
  await refreshSession(sent);
  return apiClient(config);
});

// ---- failures as texts ---------------------------------------------------

export class ApiFetchError extends Error {
  status: number;
  isNetwork: boolean;
  serverMessage?: string;

  constructor(message: string, status: number, serverMessage?: string) {
    super(message);
    this.name = 'ApiFetchError';
    this.status = status;
    this.isNetwork = status === 0;
    if (serverMessage) this.serverMessage = serverMessage;
  }
}

function isBlank(v: unknown): boolean {
  return typeof v !== 'string' || v.trim() === '';
}

export function apiErrorMessage(
  error: unknown,
  fallback: string,
  options: { allowRawMessage?: boolean } = {},
): string {
  const data = (error as AxiosError<{ error?: unknown }> | undefined)?.response?.data;
  if (data && typeof data === 'object' && !isBlank((data as { error?: unknown }).error)) {
    return (data as { error: string }).error;
  }
  if (options.allowRawMessage && error instanceof Error && !isBlank(error.message)) {
    return error.message;
  }
  return fallback;
}

export function responseStatus(error: unknown): number | undefined {
  if (error instanceof ApiFetchError) return error.status || undefined;
  const status = (error as AxiosError | undefined)?.response?.status;
  return typeof status === 'number' ? status : undefined;
}

export async function fetchJson<T = unknown>(path: string): Promise<T> {
  try {
    const res = await apiClient.get<T>(path);
    return res.data;
  } catch (error) {
    const status = responseStatus(error) ?? 0;
    // Only the service's own text: the HTTP library's English message is no text to show.
    const server = apiErrorMessage(error, '').trim();
    throw new ApiFetchError(
      apiErrorMessage(error, 'request failed', { allowRawMessage: true }),
      status,
      server || undefined,
    );
  }
}

export function loadErrorText(error: unknown, offlineText: string, failedText: string): string {
  if (error instanceof ApiFetchError) {
    if (error.isNetwork) return offlineText;
    return isBlank(error.serverMessage) ? failedText : error.serverMessage!;
  }
  if (responseStatus(error) === undefined) return offlineText;
  return apiErrorMessage(error, failedText);
}

export function toastApiError(error: unknown, fallback: string): void {
  showToast(apiErrorMessage(error, fallback), { tone: 'error' });
}

// ---- cached reads ---------------------------------------------------------

export const swrDefaults: SWRConfiguration = {
  dedupingInterval: DEDUPE_INTERVAL_MS,
  revalidateOnFocus: false,
  revalidateOnReconnect: true,
};

interface ShownAnswer<T> {
  key: string;
  business: string | null;
  data: T;
}

interface ReadCommon<Raw> {
  key: string | null;
  /** Changes the cached answer, as the service sent it (before any schema). */
  mutate: SWRResponse<Raw>['mutate'];
  isValidating: boolean;
  /** Reads the key again (the error state's retry). */
  retry: () => void;
}

/**
 * A read as the page may use it: its data exists only in the `ok` state, so a
 * list, an empty text or a derived set can't be drawn from a read that failed
 * or has not answered. `idle`: nothing asked (a null key).
 */
export type ApiRead<T, Raw = T> = ReadCommon<Raw> &
  (
    | { status: 'idle' | 'loading'; ok: false; stale: false; error?: undefined }
    | { status: 'error'; ok: false; stale: false; error: unknown }
    | {
        status: 'ok';
        data: T;
        /** The answer of an earlier key of the same business, shown while the asked key loads: nothing may be built from it. */
        stale: boolean;
        /** The asked key's own answer: writes built from it may run. */
        ok: boolean;
        error?: undefined;
      }
  );

/** The read's data when it is in its `ok` state (stale or not), else undefined. */
export function dataOf<T>(read: ApiRead<T>): T | undefined {
  return read.status === 'ok' ? read.data : undefined;
}

/**
 * Cached read of an API path; a null key reads nothing for now. It shows the
 * answer of the key asked now or nothing (loading): after a failed read of
 * that key its error shows even when an older answer is cached. With
 * `keepPreviousData` the last answer of another key stays shown (`stale`)
 * only while the new key's read runs, and never across businesses.
 */
export function useApi<T>(key: string | null, options: SWRConfiguration<unknown> & { schema: GenericSchema<unknown, T> }): ApiRead<T, unknown>;
export function useApi<T = unknown>(key: string | null, options?: SWRConfiguration<T>): ApiRead<T>;
export function useApi<T>(key: string | null, options: SWRConfiguration<T> & { schema?: GenericSchema<unknown, T> } = {}): ApiRead<T> {
  const { schema, ...swrOptions } = options;
  const read = useRawApi<T>(key, swrOptions);
  const data = read.status === 'ok' ? read.data : undefined;
  const parsed = useMemo(() => (schema && read.status === 'ok' ? parsedAnswer(schema, data) : null), [schema, read.status, data]);
  if (!parsed) return read;
  if ('failure' in parsed) return { ...read, status: 'error', ok: false, stale: false, error: parsed.failure } as ApiRead<T>;
  return { ...read, data: parsed.value } as ApiRead<T>;
}

/** A read's answer that does not fit its schema: the read failed, as a refused answer does. */
export class AnswerShapeError extends ApiFetchError {
  constructor(problem: string) {
    super(`answer of the wrong shape: ${problem}`, 200);
    this.name = 'AnswerShapeError';
  }
}

/** Where in the answer each problem is and what it is, for the console and the tests. */
export function shapeProblems(issues: readonly { message: string; path?: readonly unknown[] }[]): string {
  const step = (p: unknown) => String(typeof p === 'object' && p !== null && 'key' in p ? p.key : p);
  return issues.map((i) => `${(i.path ?? []).map(step).join('.')}: ${i.message}`).join('; ');
}

// Each answer is parsed once per schema, however many pages draw it.
const parsedAnswers = new WeakMap<object, WeakMap<object, { value: unknown } | { failure: AnswerShapeError }>>();

function parsedAnswer<T>(schema: GenericSchema<unknown, T>, answer: unknown): { value: T } | { failure: AnswerShapeError } {
  const byAnswer = parsedAnswers.get(schema) ?? new WeakMap();
  parsedAnswers.set(schema, byAnswer);
  const kept = typeof answer === 'object' && answer !== null ? byAnswer.get(answer) : undefined;
  if (kept) return kept as { value: T } | { failure: AnswerShapeError };
  const result = schema['~standard'].validate(answer);
  if (result instanceof Promise) throw new Error('an answer schema must parse synchronously');
  const outcome = result.issues ? { failure: new AnswerShapeError(shapeProblems(result.issues)) } : { value: result.value as T };
  if (typeof answer === 'object' && answer !== null) byAnswer.set(answer, outcome);
  return outcome;
}

function useRawApi<T>(key: string | null, options: SWRConfiguration<T>): ApiRead<T> {
  const { keepPreviousData, ...rest } = options;
  const swr = useSWR<T>(key, (path: string) => fetchJson<T>(path), { ...swrDefaults, ...rest });
  const business = useStore((s) => s.businessId);
  // Changed by a stored write and not read again yet: the answer from before the write is not drawn.
  const awaiting = useAwaitingReadAgain(key);
  const last = useRef<ShownAnswer<T> | null>(null);
  const current = key !== null && !awaiting && swr.error === undefined && swr.data !== undefined;
  useEffect(() => {
    if (current && key !== null) last.current = { key, business, data: swr.data as T };
  });
  const { cache } = useSWRConfig();
  const swrMutate = swr.mutate;
  // A change made to the cache after a request began wins over its answer: a
  // patch of an answer that has not come yet would drop the read in flight and
  // leave the page loading for good. With nothing to patch, read afresh.
  const mutate = useCallback(
    (...args: Parameters<SWRResponse<T>['mutate']>) =>
      typeof args[0] === 'function' && key !== null && cache.get(key)?.data === undefined ? swrMutate() : swrMutate(...args),
    [cache, key, swrMutate],
  ) as SWRResponse<T>['mutate'];
  const common: ReadCommon<T> = { key, mutate, isValidating: swr.isValidating, retry: () => void mutate() };
  if (key === null) return { ...common, status: 'idle', ok: false, stale: false };
  if (swr.error !== undefined) return { ...common, status: 'error', ok: false, stale: false, error: swr.error };
  if (current) return { ...common, status: 'ok', ok: true, stale: false, data: swr.data as T };
  const previous = last.current;
  if (keepPreviousData && !awaiting && previous !== null && previous.key !== key && previous.business === business) {
    return { ...common, status: 'ok', ok: false, stale: true, data: previous.data };
  }
  return { ...common, status: 'loading', ok: false, stale: false };
}

/** A retry button's work: reads again only those of a page's reads that failed. */
export function retryFailedReads(...reads: { error?: unknown; mutate: () => Promise<unknown> }[]): void {
  for (const read of reads) if (read.error) void read.mutate();
}

// ---- media addresses ------------------------------------------------------

function webBase(): string {
  if (WEB_BASE_URL) return WEB_BASE_URL;
  const api = useStore.getState().apiBaseUrl || API_BASE_URL;
  try {
    const url = new URL(api);
    if ((url.hostname === 'localhost' || url.hostname === '127.0.0.1') && url.port === '8888') {
      url.port = '4000';
    }
    return url.href.replace(/\/+$/, '');
  } catch {
    return SITE_ORIGIN;
  }
}

export function resolveMediaUrl(address: unknown): string {
  if (typeof address !== 'string' || address.trim() === '') return '';
  const base = webBase();
  if (address.startsWith('/uploads/')) return base + address;
  if (address.startsWith('uploads/')) return `${base}/${address}`;
  try {
    const url = new URL(address);
    const apiHost = new URL(useStore.getState().apiBaseUrl).host;
    if (url.pathname.startsWith('/uploads/') && url.host === apiHost) {
      const web = new URL(base);
      url.protocol = web.protocol;
      url.host = web.host;
      return url.href;
    }
  } catch {
    // Not an absolute URL: used as it is.
  }
  return address;
}

const PLACEHOLDERS = ['/placeholder.svg', '/placeholder-logo.svg', '/placeholder-package.svg'];

export function isPlaceholderImage(address: unknown): boolean {
  if (typeof address !== 'string' || address.trim() === '') return true;
  let path: string;
  try {
    path = new URL(address).pathname;
  } catch {
    path = address.split(/[?#]/)[0];
    if (!path.startsWith('/')) path = `/${path}`;
  }
  return PLACEHOLDERS.includes(path) || path.endsWith('/placeholder.svg') || path.startsWith('/placeholders/');
}

/** Whether a request got no answer at all (the client's limit, a lost line), not the service's refusal. */
export function noAnswer(error: unknown): boolean {
  return axios.isAxiosError(error) && !error.response && error.code !== 'ERR_CANCELED';
}
