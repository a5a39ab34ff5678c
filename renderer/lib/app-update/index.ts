// The update client: release control, program updates and UI patches, all
// fetched by the page and handed to the shell, which verifies, stores and
// applies them. Runs only inside the desktop program's production build.
import { SITE_ORIGIN } from '@/lib/config';
import { getDesktopBridge } from '@/lib/desktop';
import { hasNative, nativeChannel, nativeInvoke } from '@/lib/native';
import { toBase64 } from './base64';

export const DOWNLOADS_URL = `${SITE_ORIGIN}/downloads/masaustu`;
export const STARTUP_LIMIT_MS = 4_000;
export const CHECK_INTERVAL_MS = 1_800_000;
export const CONFIRM_DELAY_MS = 3_000;
export const UP_TO_DATE_HIDE_MS = 5_000;
// A start-up download that reports nothing for this long no longer holds the panel back.
export const STARTUP_STALL_MS = 60_000;

/** What the page does to itself; replaced by tests. */
export const pageActions = {
  reload(): void {
    window.location.reload();
  },
};

export function isUpdateClientActive(): boolean {
  return hasNative() && process.env.NODE_ENV === 'production';
}

// The bridge rejects with the shell's text itself, not an Error.
function messageOf(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

export function logUiPatch(tag: string, message: string): void {
  if (!isUpdateClientActive()) return;
  nativeInvoke('ui_patch_log', { context: tag, message }).catch(() => {});
}

// What the shell takes: a document of the download area up to its cap on the
// release manifest it fetches itself, a UI-patch object up to 32 MiB. An
// answer is read no further than one byte past what the shell would take.
export const DOCUMENT_LIMIT_BYTES = 1_048_576;
export const OBJECT_LIMIT_BYTES = 33_554_432;
export const OBJECT_TOO_LARGE = 'parça çok büyük';

/** The body's bytes, or null (the rest cancelled unread) once it runs past `limit`. */
async function readLimited(response: Response, limit: number): Promise<Uint8Array | null> {
  if (!response.body) return new Uint8Array(0);
  const reader = response.body.getReader();
  const chunks: Uint8Array[] = [];
  let total = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    total += value.byteLength;
    if (total > limit) {
      reader.cancel().catch(() => {});
      return null;
    }
    chunks.push(value);
  }
  if (chunks.length === 1) return chunks[0];
  const bytes = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.byteLength;
  }
  return bytes;
}

/** Both documents' texts, null for a non-success status or an answer over the
 *  shell's cap; throws when a request fails. */
async function fetchSigned(name: string): Promise<{ text: string; signature: string } | null> {
  const get = (path: string) => fetch(`${DOWNLOADS_URL}/${path}`, { cache: 'no-store' });
  const [doc, sig] = await Promise.all([get(name), get(`${name}.sig`)]);
  if (!doc.ok || !sig.ok) {
    for (const r of [doc, sig]) r.body?.cancel().catch(() => {});
    return null;
  }
  const [text, signature] = await Promise.all(
    [doc, sig].map((r) => readLimited(r, DOCUMENT_LIMIT_BYTES)),
  );
  if (!text || !signature) return null;
  const decode = (bytes: Uint8Array) => new TextDecoder().decode(bytes);
  return { text: decode(text), signature: decode(signature).trim() };
}

/** The largest size the manifest gives an object (the shell's cap when it names none). */
function objectSizes(manifest: { files?: unknown }): Map<string, number> {
  const sizes = new Map<string, number>();
  const files = manifest.files;
  if (!files || typeof files !== 'object') return sizes;
  for (const entry of Object.values(files)) {
    const { sha256, size } = (entry ?? {}) as { sha256?: unknown; size?: unknown };
    if (typeof sha256 !== 'string' || typeof size !== 'number') continue;
    const key = sha256.toLowerCase();
    sizes.set(key, Math.max(size, sizes.get(key) ?? 0));
  }
  return sizes;
}

// ---- release control

export interface ReleaseControlApplyResult {
  applied: boolean;
  rolloutPercent: number;
  installBucket: number;
  uiPatchEnabled: boolean;
  blocked: boolean;
  uiPatchEvicted: boolean;
}

export async function applyReleaseControl(): Promise<ReleaseControlApplyResult | null> {
  if (!isUpdateClientActive()) return null;
  try {
    const docs = await fetchSigned('release-control.json');
    if (!docs) return null;
    return (await nativeInvoke('release_control_apply', {
      control: docs.text,
      signature: docs.signature,
    })) as ReleaseControlApplyResult;
  } catch {
    return null;
  }
}

/** First step of every check: a patch the service switched off leaves at once. */
async function releaseControlStep(): Promise<'stop' | 'continue'> {
  const answer = await applyReleaseControl().catch(() => null);
  if (answer?.uiPatchEvicted === true) {
    pageActions.reload();
    return 'stop';
  }
  return 'continue';
}

// ---- program updates

export type Progress = (percent: number) => void;

export interface OfferedUpdate {
  version: string;
  /** Downloads, then yields the install function for later. */
  download(progress: Progress): Promise<() => Promise<void>>;
  downloadAndInstall(progress: Progress): Promise<void>;
}

interface ProgressMessage {
  event?: string;
  data?: { contentLength?: number | null; chunkLength?: number };
}

export async function downloadUpdate(progress: Progress): Promise<void> {
  if (!isUpdateClientActive()) return;
  let received = 0;
  let total = 0;
  const channel = nativeChannel((raw) => {
    const message = (typeof raw === 'string' ? JSON.parse(raw) : raw) as ProgressMessage | null;
    switch (message?.event) {
      case 'Started':
        received = 0;
        total = message.data?.contentLength ?? 0;
        progress(0);
        break;
      case 'Progress':
        received += message.data?.chunkLength ?? 0;
        if (total > 0) progress(Math.min(99, (received / total) * 100));
        break;
      case 'Finished':
        progress(100);
        break;
    }
  });
  await nativeInvoke('desktop_update_download', { onEvent: channel });
}

export async function installUpdate(): Promise<void> {
  if (!isUpdateClientActive()) return;
  await nativeInvoke('desktop_update_install');
}

function offer(version: string): OfferedUpdate {
  return {
    version,
    async download(progress) {
      await downloadUpdate(progress);
      return installUpdate;
    },
    async downloadAndInstall(progress) {
      await downloadUpdate(progress);
      await installUpdate();
    },
  };
}

/** The offered update, and whether the shell could not ask at all. */
async function probeProgramUpdate(): Promise<{ offered: OfferedUpdate | null; failed: boolean }> {
  try {
    const info = (await nativeInvoke('desktop_update_check')) as { version?: unknown } | null;
    if (!info || typeof info.version !== 'string') return { offered: null, failed: false };
    return { offered: offer(info.version), failed: false };
  } catch {
    return { offered: null, failed: true };
  }
}

export async function checkProgramUpdate(): Promise<OfferedUpdate | null> {
  if (!isUpdateClientActive()) return null;
  return (await probeProgramUpdate()).offered;
}

export function startupUpdateCheck(limitMs = STARTUP_LIMIT_MS): Promise<OfferedUpdate | null> {
  if (!isUpdateClientActive()) return Promise.resolve(null);
  // The work runs on after the limit, so a late eviction still reloads the window.
  const work = (async () => {
    if ((await releaseControlStep()) === 'stop') return null;
    return checkProgramUpdate();
  })().catch(() => null);
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve(null), limitMs);
    void work.then((offered) => {
      clearTimeout(timer);
      resolve(offered);
    });
  });
}

// ---- UI patches

interface UiPatchStatus {
  enabled: boolean;
  nativeVersion: string;
  activeHash: string | null;
  pendingHash: string | null;
  blocked: string[];
}

export interface UiPatchApplied {
  applied: boolean;
  frontendHash: string;
  downloadedFiles: number;
  downloadedBytes: number;
  reusedFiles: number;
}

export type UiPatchOutcome =
  | { kind: 'disabled' }
  // `unreachable`: the manifest request itself failed (no network, service down).
  | { kind: 'up-to-date'; unreachable?: boolean }
  | { kind: 'needs-native' }
  | { kind: 'error'; message: string }
  | { kind: 'applied'; result: UiPatchApplied };

export const OBJECT_FAILED = (sha256: string, status: number) =>
  `parça indirilemedi (${sha256.slice(0, 12)}…): HTTP ${status}`;

export async function runUiPatch(): Promise<UiPatchOutcome> {
  if (!isUpdateClientActive()) return { kind: 'disabled' };
  const status = (await nativeInvoke('ui_patch_status').catch(() => null)) as UiPatchStatus | null;
  if (!status || status.enabled !== true) return { kind: 'disabled' };

  let docs: { text: string; signature: string } | null;
  try {
    docs = await fetchSigned('ui-manifest.json');
  } catch {
    return { kind: 'up-to-date', unreachable: true };
  }
  if (!docs) return { kind: 'up-to-date' };

  let manifest: { frontendHash?: unknown; nativeVersion?: unknown; files?: unknown };
  try {
    manifest = JSON.parse(docs.text);
  } catch {
    return { kind: 'error', message: 'manifest okunamadı' };
  }
  const hash = manifest && typeof manifest.frontendHash === 'string' ? manifest.frontendHash : '';
  if (!hash) return { kind: 'error', message: 'manifest eksik' };
  if (manifest.nativeVersion !== status.nativeVersion) {
    logUiPatch('needs-native', `manifest=${String(manifest.nativeVersion)} app=${status.nativeVersion}`);
    return { kind: 'needs-native' };
  }
  if (hash === status.activeHash) {
    logUiPatch('up-to-date', `hash=${hash.slice(0, 12)}`);
    return { kind: 'up-to-date' };
  }
  if ((status.blocked ?? []).includes(hash)) {
    return { kind: 'error', message: 'bu yama daha önce başarısız oldu' };
  }

  try {
    const args = { manifest: docs.text, signature: docs.signature };
    const prepared = (await nativeInvoke('ui_patch_prepare', args)) as {
      objectsBaseUrl: string;
      missing: string[];
      reused: number;
    };
    const base = prepared.objectsBaseUrl.endsWith('/')
      ? prepared.objectsBaseUrl.slice(0, -1)
      : prepared.objectsBaseUrl;
    let bytes = 0;
    const sizes = objectSizes(manifest);
    // One object at a time: each may be up to 32 MiB, held whole as base64.
    for (const sha256 of prepared.missing) {
      const response = await fetch(`${base}/${sha256}`, { cache: 'no-store' });
      if (!response.ok) {
        response.body?.cancel().catch(() => {});
        return { kind: 'error', message: OBJECT_FAILED(sha256, response.status) };
      }
      const limit = Math.min(sizes.get(sha256.toLowerCase()) ?? OBJECT_LIMIT_BYTES, OBJECT_LIMIT_BYTES);
      const body = await readLimited(response, limit);
      if (!body) throw new Error(OBJECT_TOO_LARGE);
      bytes += body.length;
      await nativeInvoke('ui_patch_put_object', { sha256, data: toBase64(body) });
    }
    const activated = (await nativeInvoke('ui_patch_activate', args)) as {
      applied: boolean;
      frontendHash: string;
    };
    if (activated.applied) activatedHere.add(activated.frontendHash.toLowerCase());
    return {
      kind: 'applied',
      result: {
        applied: activated.applied,
        frontendHash: activated.frontendHash,
        downloadedFiles: prepared.missing.length,
        downloadedBytes: bytes,
        reusedFiles: prepared.reused,
      },
    };
  } catch (err) {
    const message = messageOf(err);
    logUiPatch('apply-failed', message);
    return { kind: 'error', message };
  }
}

// Patches this page activated itself. This page does not run them (the next
// load does), so its healthy start must not confirm them past the crash guard.
const activatedHere = new Set<string>();

/** For tests: a fresh page that has activated nothing. */
export function forgetActivations(): void {
  activatedHere.clear();
}

/** Confirms a freshly activated patch once the panel has run for a while. */
export function confirmPendingPatch(delayMs = CONFIRM_DELAY_MS): () => void {
  if (!isUpdateClientActive()) return () => {};
  const timer = setTimeout(() => {
    void (async () => {
      try {
        const status = (await nativeInvoke('ui_patch_status')) as UiPatchStatus | null;
        const pending = status?.pendingHash?.toLowerCase();
        // Only the patch this page runs: a start the shell could not record
        // serves the built-in interface instead, which proves nothing.
        const running = status?.activeHash?.toLowerCase();
        if (pending && pending === running && !activatedHere.has(pending)) await nativeInvoke('ui_patch_confirm');
      } catch {
        // The crash guard decides at the next start.
      }
    })();
  }, delayMs);
  return () => clearTimeout(timer);
}

// ---- downloads shared by the splash and the notifier

export interface DownloadJob {
  version: string;
  progress: number;
  subscribe(fn: Progress): () => void;
  /** The install function once the download is verified. */
  done: Promise<() => Promise<void>>;
}

export function startDownload(offered: OfferedUpdate): DownloadJob {
  const listeners = new Set<Progress>();
  const job: DownloadJob = {
    version: offered.version,
    progress: 0,
    subscribe(fn) {
      listeners.add(fn);
      return () => listeners.delete(fn);
    },
    done: Promise.resolve(async () => {}),
  };
  // Started a turn later, so whoever made the job has subscribed by then.
  job.done = Promise.resolve().then(() =>
    offered.download((p) => {
      job.progress = p;
      listeners.forEach((fn) => fn(p));
    }),
  );
  job.done.catch(() => {});
  return job;
}

// A start-up download that stalled, waiting for the notifier to take it.
let handedOff: DownloadJob | null = null;

export function takeHandedOffDownload(): DownloadJob | null {
  const job = handedOff;
  handedOff = null;
  return job;
}

// ---- start-up splash

export type SplashPhase =
  | { kind: 'checking' }
  | { kind: 'downloading'; percent: number }
  | { kind: 'installing' }
  | 'done';

/**
 * The splash's run: an update offered at start is downloaded and installed
 * before the panel. A download that reports nothing for `stallMs` is handed to
 * the notifier, which offers it for a restart once it has arrived.
 */
export async function runStartup(
  setPhase: (phase: SplashPhase) => void,
  { limitMs = STARTUP_LIMIT_MS, stallMs = STARTUP_STALL_MS } = {},
): Promise<void> {
  setPhase({ kind: 'checking' });
  if (!isUpdateClientActive()) {
    setPhase('done');
    return;
  }
  const offered = await startupUpdateCheck(limitMs);
  if (!offered) {
    setPhase('done');
    return;
  }
  setPhase({ kind: 'downloading', percent: 0 });
  const job = startDownload(offered);
  await new Promise<void>((resolve) => {
    let handed = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const arm = () => {
      clearTimeout(timer);
      timer = setTimeout(() => {
        handed = true;
        unsubscribe();
        handedOff = job;
        setPhase('done');
        resolve();
      }, stallMs);
    };
    const unsubscribe = job.subscribe((percent) => {
      if (handed) return;
      if (percent >= 100) {
        clearTimeout(timer);
        setPhase({ kind: 'installing' });
      } else {
        arm();
        setPhase({ kind: 'downloading', percent });
      }
    });
    arm();
    job.done.then(
      async (install) => {
        if (handed) return;
        clearTimeout(timer);
        unsubscribe();
        setPhase({ kind: 'installing' });
        try {
          await install();
        } catch {
          setPhase('done');
        }
        resolve();
      },
      () => {
        if (handed) return;
        clearTimeout(timer);
        unsubscribe();
        setPhase('done');
        resolve();
      },
    );
  });
}

// ---- update notifier

export type NotifierCard =
  | { status: 'checking' }
  | { status: 'downloading'; version: string; progress: number }
  | { status: 'ready'; version: string }
  | { status: 'ui-patch-ready'; bytes: number }
  // `unreachable`: a manual check that could not reach the service.
  | { status: 'error'; detail: string | null; unreachable?: boolean }
  | { status: 'up-to-date'; version: string | null };

type CheckAnswer = boolean | 'unreachable';

export class UpdateNotifier {
  private alive = true;
  private offered: DownloadJob | null = null;
  private install: (() => Promise<void>) | null = null;
  private card: NotifierCard | null = null;
  private hideTimer: ReturnType<typeof setTimeout> | undefined;

  constructor(private readonly show: (card: NotifierCard | null) => void) {
    const job = takeHandedOffDownload();
    if (job) this.follow(job);
  }

  get current(): NotifierCard | null {
    return this.card;
  }

  dispose(): void {
    this.alive = false;
    clearTimeout(this.hideTimer);
  }

  hide(): void {
    this.setCard(null);
  }

  private setCard(card: NotifierCard | null): void {
    if (!this.alive) return;
    clearTimeout(this.hideTimer);
    this.card = card;
    this.show(card);
    if (card?.status === 'up-to-date') {
      this.hideTimer = setTimeout(() => {
        if (this.card === card) this.setCard(null);
      }, UP_TO_DATE_HIDE_MS);
    }
  }

  private follow(job: DownloadJob): void {
    this.offered = job;
    this.install = null;
    this.setCard({ status: 'downloading', version: job.version, progress: job.progress });
    const unsubscribe = job.subscribe((progress) => {
      if (this.offered === job) this.setCard({ status: 'downloading', version: job.version, progress });
    });
    job.done.then(
      (install) => {
        unsubscribe();
        if (this.offered !== job) return;
        this.install = install;
        this.setCard({ status: 'ready', version: job.version });
      },
      () => {
        unsubscribe();
        if (this.offered !== job) return;
        this.offered = null;
        this.setCard(null);
      },
    );
  }

  /** The periodic check; true when it showed or kept something for the user. */
  async automaticCheck(): Promise<CheckAnswer> {
    if (!isUpdateClientActive()) return false;
    if ((await releaseControlStep()) === 'stop') return false;
    const probe = await probeProgramUpdate();
    if (!this.alive) return false;
    const found = probe.offered;
    if (found) {
      if (this.offered && this.offered.version === found.version) {
        if (this.install) this.setCard({ status: 'ready', version: found.version });
        return true;
      }
      this.follow(startDownload(found));
      return true;
    }
    const outcome = await runUiPatch();
    if (outcome.kind === 'applied') {
      this.setCard({ status: 'ui-patch-ready', bytes: outcome.result.downloadedBytes });
      return true;
    }
    if (outcome.kind === 'error') {
      this.setCard({ status: 'error', detail: outcome.message });
      return true;
    }
    // A question that could not be put to the service is no proof of "up to date".
    if (probe.failed || (outcome.kind === 'up-to-date' && outcome.unreachable)) return 'unreachable';
    return false;
  }

  async manualCheck(): Promise<void> {
    if (!isUpdateClientActive()) return;
    if (this.offered) {
      if (this.install) this.setCard({ status: 'ready', version: this.offered.version });
      return;
    }
    this.setCard({ status: 'checking' });
    const answer = await this.automaticCheck();
    if (!this.alive || answer === true) return;
    if (answer === 'unreachable') {
      this.setCard({ status: 'error', detail: null, unreachable: true });
      return;
    }
    let version: string | null = null;
    try {
      const v = await getDesktopBridge()?.invoke('app:version');
      version = typeof v === 'string' ? v : null;
    } catch {
      version = null;
    }
    this.setCard({ status: 'up-to-date', version });
  }

  /** The card's button: install the downloaded update, or load the new interface. */
  async press(): Promise<void> {
    const card = this.card;
    if (card?.status === 'ui-patch-ready') {
      pageActions.reload();
      return;
    }
    if (card?.status === 'ready' && this.install) {
      try {
        await this.install();
      } catch {
        this.setCard({ status: 'error', detail: null });
      }
    }
  }
}
