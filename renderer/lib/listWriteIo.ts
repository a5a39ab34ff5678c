// How a whole-list write of the shared logic reads and sends. A page passes
// its write's kit (`kit.fresh`, `kit.send`), so the write runs inside the
// kit's one write path: its scope, its busy row, its needed reads.
import { apiClient, fetchJson } from './api';

export interface ListWriteIo {
  /** The stored value as the service has it now. */
  fresh: (path: string) => Promise<unknown>;
  send: (method: 'put', path: string, body: unknown) => Promise<unknown>;
}

/** The client itself, for callers outside a page. */
export const clientIo: ListWriteIo = {
  fresh: (path) => fetchJson<unknown>(path),
  send: (_method, path, body) => apiClient.put(path, body),
};
