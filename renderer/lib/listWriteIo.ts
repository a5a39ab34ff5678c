// How a whole-list write of the shared logic reads and sends. The caller
// passes its write's kit (`kit.fresh`, `kit.send`), so the write runs inside
// the kit's one write path: its scope, its busy row, its needed reads. There
// is no default: a write that skipped the kit would skip all three.

export interface ListWriteIo {
  /** The stored value as the service has it now. */
  fresh: (path: string) => Promise<unknown>;
  send: (method: 'put', path: string, body: unknown) => Promise<unknown>;
}
