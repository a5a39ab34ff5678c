import { createHash, randomBytes } from 'node:crypto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  DOWNLOADS_URL,
  UpdateNotifier,
  applyReleaseControl,
  confirmPendingPatch,
  forgetActivations,
  downloadUpdate,
  pageActions,
  runStartup,
  runUiPatch,
  startupUpdateCheck,
  takeHandedOffDownload,
  type NotifierCard,
  type SplashPhase,
} from '@/lib/app-update';
import { SLICE_BYTES, toBase64 } from '@/lib/app-update/base64';
import { installFakeBridge, removeFakeBridge, type FakeBridge, type FakeChannel } from './support/fakeBridge';

const sha = (b: Uint8Array | string) => createHash('sha256').update(b).digest('hex');
const HASH = 'ab'.repeat(32);
const ACTIVE = 'cd'.repeat(32);
const tick = (ms = 0) => new Promise((r) => setTimeout(r, ms));

// ---- a fake service: path under the download area (or full URL) -> answer
type Served = string | Uint8Array | { status: number } | 'network-down' | (() => Promise<Response>);
let served: Record<string, Served>;
let fetched: string[];

function fakeFetch(input: RequestInfo | URL, init?: RequestInit): Promise<Response> {
  const url = String(input);
  fetched.push(url);
  expect(init?.cache).toBe('no-store');
  const key = url.startsWith(DOWNLOADS_URL + '/') ? url.slice(DOWNLOADS_URL.length + 1) : url;
  const answer = served[key];
  if (answer === undefined) return Promise.resolve(new Response('nope', { status: 404 }));
  if (answer === 'network-down') return Promise.reject(new TypeError('Load failed'));
  if (typeof answer === 'function') return answer();
  if (typeof answer === 'object' && 'status' in answer) return Promise.resolve(new Response('x', { status: answer.status }));
  return Promise.resolve(new Response(answer as BodyInit));
}

const STATUS = { enabled: true, nativeVersion: '1.0.21', activeHash: ACTIVE, pendingHash: null, blocked: [] as string[] };
const manifest = (over: Record<string, unknown> = {}) =>
  JSON.stringify({ schema: 1, nativeVersion: '1.0.21', frontendHash: HASH, objectsBaseUrl: 'https://localhost/o/', files: {}, ...over });

let bridge: FakeBridge;
let reloads: number;
const logs = () => bridge.calls.filter((c) => c.cmd === 'ui_patch_log').map((c) => c.args);
const called = (cmd: string) => bridge.calls.filter((c) => c.cmd === cmd);

beforeEach(() => {
  vi.stubEnv('NODE_ENV', 'production');
  served = {};
  fetched = [];
  vi.stubGlobal('fetch', fakeFetch);
  reloads = 0;
  pageActions.reload = () => {
    reloads += 1;
  };
  bridge = installFakeBridge({
    ui_patch_status: () => ({ ...STATUS }),
    release_control_apply: () => ({ applied: true, uiPatchEvicted: false }),
    desktop_update_check: () => null,
    app_version: () => '1.0.21',
  });
});
afterEach(() => {
  removeFakeBridge();
  vi.unstubAllGlobals();
  vi.unstubAllEnvs();
  vi.useRealTimers();
  takeHandedOffDownload();
});

describe('base64 of an object', () => {
  it.each([0, 1, 2, 3, SLICE_BYTES - 1, SLICE_BYTES, SLICE_BYTES + 1, 32_768, 32_769, 100_003])(
    'encodes %i bytes as one whole, padding only at the end',
    (n) => {
      const bytes = new Uint8Array(randomBytes(n));
      const text = toBase64(bytes);
      expect(text).toBe(Buffer.from(bytes).toString('base64'));
      expect(text.replace(/=+$/, '')).not.toContain('=');
    },
  );
});

describe('a UI-patch run', () => {
  it.each<[string, () => void, unknown, unknown[]]>([
    ['the shell has no key', () => (bridge.answers.ui_patch_status = () => ({ ...STATUS, enabled: false })), { kind: 'disabled' }, []],
    ['the status fails', () => (bridge.answers.ui_patch_status = () => Promise.reject('x')), { kind: 'disabled' }, []],
    ['no manifest is published', () => {}, { kind: 'up-to-date' }, []],
    ['the signature is missing', () => (served['ui-manifest.json'] = manifest()), { kind: 'up-to-date' }, []],
    ['the service is unreachable', () => (served['ui-manifest.json'] = 'network-down'), { kind: 'up-to-date', unreachable: true }, []],
    ['the manifest is no JSON', () => Object.assign(served, { 'ui-manifest.json': '{', 'ui-manifest.json.sig': 's' }), { kind: 'error', message: 'manifest okunamadı' }, []],
    ['the manifest has no hash', () => Object.assign(served, { 'ui-manifest.json': manifest({ frontendHash: '' }), 'ui-manifest.json.sig': 's' }), { kind: 'error', message: 'manifest eksik' }, []],
    ['the manifest is for another version', () => Object.assign(served, { 'ui-manifest.json': manifest({ nativeVersion: '1.0.22' }), 'ui-manifest.json.sig': 's' }),
      { kind: 'needs-native' }, [{ context: 'needs-native', message: 'manifest=1.0.22 app=1.0.21' }]],
    ['the patch is active (and blocked: active comes first)', () => {
      bridge.answers.ui_patch_status = () => ({ ...STATUS, blocked: [ACTIVE] });
      Object.assign(served, { 'ui-manifest.json': manifest({ frontendHash: ACTIVE }), 'ui-manifest.json.sig': 's' });
    }, { kind: 'up-to-date' }, [{ context: 'up-to-date', message: `hash=${ACTIVE.slice(0, 12)}` }]],
    ['the patch crashed before', () => {
      bridge.answers.ui_patch_status = () => ({ ...STATUS, blocked: [HASH] });
      Object.assign(served, { 'ui-manifest.json': manifest(), 'ui-manifest.json.sig': 's' });
    }, { kind: 'error', message: 'bu yama daha önce başarısız oldu' }, []],
    ['the shell refuses the manifest', () => {
      bridge.answers.ui_patch_prepare = () => Promise.reject('UI yaması sunucu tarafından kapatılmış');
      Object.assign(served, { 'ui-manifest.json': manifest(), 'ui-manifest.json.sig': 's' });
    }, { kind: 'error', message: 'UI yaması sunucu tarafından kapatılmış' }, [{ context: 'apply-failed', message: 'UI yaması sunucu tarafından kapatılmış' }]],
    ['an object is not there', () => {
      bridge.answers.ui_patch_prepare = () => ({ objectsBaseUrl: 'https://localhost/o', missing: [HASH], reused: 0 });
      Object.assign(served, { 'ui-manifest.json': manifest(), 'ui-manifest.json.sig': 's' });
    }, { kind: 'error', message: `parça indirilemedi (${HASH.slice(0, 12)}…): HTTP 404` }, []],
    ['an object request fails', () => {
      bridge.answers.ui_patch_prepare = () => ({ objectsBaseUrl: 'https://localhost/o', missing: [HASH], reused: 0 });
      Object.assign(served, { 'ui-manifest.json': manifest(), 'ui-manifest.json.sig': 's', [`https://localhost/o/${HASH}`]: 'network-down' });
    }, { kind: 'error', message: 'Load failed' }, [{ context: 'apply-failed', message: 'Load failed' }]],
    ['storing an object fails', () => {
      bridge.answers.ui_patch_prepare = () => ({ objectsBaseUrl: 'https://localhost/o', missing: [HASH], reused: 0 });
      bridge.answers.ui_patch_put_object = () => Promise.reject('sha256 uyuşmadı: ' + HASH);
      Object.assign(served, { 'ui-manifest.json': manifest(), 'ui-manifest.json.sig': 's', [`https://localhost/o/${HASH}`]: 'abc' });
    }, { kind: 'error', message: 'sha256 uyuşmadı: ' + HASH }, [{ context: 'apply-failed', message: 'sha256 uyuşmadı: ' + HASH }]],
  ])('answers when %s', async (_name, arrange, outcome, logged) => {
    arrange();
    expect(await runUiPatch()).toEqual(outcome);
    expect(logs()).toEqual(logged);
    if ((outcome as { kind: string }).kind !== 'error' || !logged.length) {
      expect(called('ui_patch_activate')).toEqual([]);
    }
  });

  it('stores every missing object byte for byte and activates the patch', async () => {
    const big = new Uint8Array(randomBytes(40_000)); // larger than a 32 KiB slice
    const small = new TextEncoder().encode('<html>yama</html>');
    const objects = new Map([[sha(big), big], [sha(small), small]]);
    const signed = manifest();
    Object.assign(served, { 'ui-manifest.json': signed, 'ui-manifest.json.sig': '  imza\n' });
    for (const [h, b] of objects) served[`https://localhost/o/${h}`] = b;
    bridge.answers.ui_patch_prepare = () => ({ objectsBaseUrl: 'https://localhost/o/', missing: [...objects.keys()], reused: 5 });
    const stored = new Map<string, Buffer>();
    bridge.answers.ui_patch_put_object = (a) => {
      const { sha256, data } = a as { sha256: string; data: string };
      const bytes = Buffer.from(data, 'base64');
      expect(bytes.toString('base64')).toBe(data); // canonical: decodes and re-encodes the same
      expect(sha(bytes)).toBe(sha256);
      stored.set(sha256, bytes);
      return true;
    };
    bridge.answers.ui_patch_activate = () => ({ applied: true, frontendHash: HASH });

    expect(await runUiPatch()).toEqual({
      kind: 'applied',
      result: { applied: true, frontendHash: HASH, downloadedFiles: 2, downloadedBytes: big.length + small.length, reusedFiles: 5 },
    });
    expect([...stored.keys()]).toEqual([...objects.keys()]);
    expect(fetched.filter((u) => u.includes('/o/'))).toEqual([...objects.keys()].map((h) => `https://localhost/o/${h}`));
    for (const cmd of ['ui_patch_prepare', 'ui_patch_activate']) {
      expect(called(cmd)[0].args).toEqual({ manifest: signed, signature: 'imza' });
    }
    expect(logs()).toEqual([]);
  });
});

describe('answers larger than the shell takes', () => {
  // The shell's cap on a document of the download area.
  const DOCUMENT_CAP = 1_048_576;
  const OBJECT = 'ef'.repeat(32);
  const withObject = (size: number) => {
    Object.assign(served, { 'ui-manifest.json': manifest({ files: { 'index.html': { sha256: OBJECT, size } } }), 'ui-manifest.json.sig': 's' });
    bridge.answers.ui_patch_prepare = () => ({ objectsBaseUrl: 'https://localhost/o', missing: [OBJECT], reused: 0 });
  };

  // A body well past `cap` that records how far it was read: `cap` bytes in
  // one chunk, then a byte per pull, so a reader that stops one byte past
  // the cap has pulled exactly cap + 1.
  function overCap(cap: number) {
    const seen = { pulled: 0, cancelled: false };
    const size = cap + 4096;
    const stream = new ReadableStream<Uint8Array>(
      {
        pull(c) {
          if (seen.pulled >= size) return c.close();
          const n = seen.pulled === 0 ? cap : 1;
          seen.pulled += n;
          c.enqueue(new Uint8Array(n).fill(0x20));
        },
        cancel() {
          seen.cancelled = true;
        },
      },
      { highWaterMark: 0 },
    );
    return { seen, answer: () => Promise.resolve(new Response(stream)) };
  }

  it.each<[string, number, (answer: () => Promise<Response>) => void, () => Promise<unknown>, unknown, string]>([
    ['the release-control document', DOCUMENT_CAP, (a) => Object.assign(served, { 'release-control.json': a, 'release-control.json.sig': 's' }),
      applyReleaseControl, null, 'release_control_apply'],
    ['the release-control signature', DOCUMENT_CAP, (a) => Object.assign(served, { 'release-control.json': '{}', 'release-control.json.sig': a }),
      applyReleaseControl, null, 'release_control_apply'],
    ['the UI manifest', DOCUMENT_CAP, (a) => Object.assign(served, { 'ui-manifest.json': a, 'ui-manifest.json.sig': 's' }),
      runUiPatch, { kind: 'up-to-date' }, 'ui_patch_prepare'],
    ['the UI manifest signature', DOCUMENT_CAP, (a) => Object.assign(served, { 'ui-manifest.json': manifest(), 'ui-manifest.json.sig': a }),
      runUiPatch, { kind: 'up-to-date' }, 'ui_patch_prepare'],
    ['an object, past its size in the manifest', 10, (a) => {
      withObject(10);
      served[`https://localhost/o/${OBJECT}`] = a;
    }, runUiPatch, { kind: 'error', message: 'parça çok büyük' }, 'ui_patch_put_object'],
  ])('refuses %s one byte over the cap without reading on', async (_n, cap, arrange, run, outcome, untouched) => {
    const body = overCap(cap);
    arrange(body.answer);
    expect(await run()).toEqual(outcome);
    expect(called(untouched)).toEqual([]);
    expect(called('ui_patch_activate')).toEqual([]);
    expect(body.seen).toEqual({ pulled: cap + 1, cancelled: true });
  });

  it('takes a document and an object of exactly the size the shell takes', async () => {
    const document = '{' + ' '.repeat(DOCUMENT_CAP - 2) + '}';
    Object.assign(served, { 'release-control.json': document, 'release-control.json.sig': 's' });
    expect(await applyReleaseControl()).toEqual({ applied: true, uiPatchEvicted: false });
    expect(called('release_control_apply')[0].args).toEqual({ control: document, signature: 's' });

    const object = 'x'.repeat(10);
    withObject(10);
    served[`https://localhost/o/${OBJECT}`] = object;
    bridge.answers.ui_patch_activate = () => ({ applied: true, frontendHash: HASH });
    expect(await runUiPatch()).toMatchObject({ kind: 'applied', result: { downloadedBytes: 10 } });
    expect(called('ui_patch_put_object')[0].args).toEqual({ sha256: OBJECT, data: btoa(object) });
  });
});

describe('program-update downloads', () => {
  it.each<[string, object[], number[]]>([
    ['a known size', [{ event: 'Started', data: { contentLength: 1000 } }, { event: 'Progress', data: { chunkLength: 500 } },
      { event: 'Progress', data: { chunkLength: 499 } }, { event: 'Progress', data: { chunkLength: 400 } }, { event: 'Finished' }], [0, 50, 99, 99, 100]],
    ['no size', [{ event: 'Started', data: { contentLength: null } }, { event: 'Progress', data: { chunkLength: 5 } }, { event: 'Finished' }], [0, 100]],
  ])('report progress for %s, never 100 before the end', async (_n, messages, want) => {
    bridge.answers.desktop_update_download = (a) => {
      const channel = (a as { onEvent: FakeChannel }).onEvent;
      messages.forEach((m) => channel.send(m));
      return null;
    };
    const got: number[] = [];
    await downloadUpdate((p) => got.push(p));
    expect(got).toEqual(want);
  });
});

// A download the test drives by hand.
function manualDownload() {
  const ctl = { channel: null as FakeChannel | null, finish: (_ok: boolean) => {} };
  bridge.answers.desktop_update_download = (a) => {
    ctl.channel = (a as { onEvent: FakeChannel }).onEvent;
    return new Promise((resolve, reject) => (ctl.finish = (ok) => (ok ? resolve(null) : reject('indirme kesildi'))));
  };
  return ctl;
}

describe('the start-up splash', () => {
  it('shows the panel when nothing is offered, and does nothing outside a production build', async () => {
    const phases: SplashPhase[] = [];
    await runStartup((p) => phases.push(p));
    expect(phases).toEqual([{ kind: 'checking' }, 'done']);

    vi.stubEnv('NODE_ENV', 'development');
    bridge.calls.length = 0;
    fetched.length = 0;
    await runStartup(() => {});
    expect([bridge.calls, fetched]).toEqual([[], []]);
  });

  it('downloads and installs an offered update before the panel', async () => {
    bridge.answers.desktop_update_check = () => ({ version: '1.0.22', currentVersion: '1.0.21' });
    bridge.answers.desktop_update_download = (a) => {
      const c = (a as { onEvent: FakeChannel }).onEvent;
      c.send({ event: 'Started', data: { contentLength: 10 } });
      c.send({ event: 'Progress', data: { chunkLength: 4 } });
      c.send({ event: 'Progress', data: { chunkLength: 6 } });
      c.send({ event: 'Finished' });
      return null;
    };
    const phases: SplashPhase[] = [];
    await runStartup((p) => phases.push(p));
    expect(phases).toEqual([
      { kind: 'checking' }, { kind: 'downloading', percent: 0 }, { kind: 'downloading', percent: 0 },
      { kind: 'downloading', percent: 40 }, { kind: 'downloading', percent: 99 }, { kind: 'installing' }, { kind: 'installing' },
    ]);
    expect(called('desktop_update_install')).toHaveLength(1);
  });

  it('lets the panel start when the download or install fails', async () => {
    bridge.answers.desktop_update_check = () => ({ version: '1.0.22' });
    bridge.answers.desktop_update_download = () => Promise.reject('bağlantı koptu');
    const phases: SplashPhase[] = [];
    await runStartup((p) => phases.push(p));
    expect(phases.at(-1)).toBe('done');
    expect(called('desktop_update_install')).toEqual([]);
  });

  it('drops an update found after the limit, but a late eviction still reloads', async () => {
    bridge.answers.release_control_apply = () => tick(80).then(() => ({ uiPatchEvicted: true }));
    Object.assign(served, { 'release-control.json': '{}', 'release-control.json.sig': 's' });
    expect(await startupUpdateCheck(20)).toBeNull();
    expect(reloads).toBe(0);
    await tick(120);
    expect(reloads).toBe(1);
    expect(called('desktop_update_check')).toEqual([]); // the check stops after the reload

    bridge.answers.release_control_apply = () => ({ uiPatchEvicted: false });
    bridge.answers.desktop_update_check = () => tick(80).then(() => ({ version: '1.0.22' }));
    expect(await startupUpdateCheck(20)).toBeNull();
  });

  it('waits for a download that keeps reporting progress', async () => {
    bridge.answers.desktop_update_check = () => ({ version: '1.0.22' });
    const dl = manualDownload();
    const phases: SplashPhase[] = [];
    // A stall limit far above the 30 ms between reports, so a loaded machine's
    // late timers cannot pass for a stall.
    const run = runStartup((p) => phases.push(p), { stallMs: 600 });
    await tick(5);
    dl.channel!.send({ event: 'Started', data: { contentLength: 100 } });
    for (let i = 0; i < 5; i++) {
      await tick(30);
      dl.channel!.send({ event: 'Progress', data: { chunkLength: 10 } });
    }
    dl.channel!.send({ event: 'Finished' });
    await tick(700); // past the stall limit while verifying: still the splash's
    dl.finish(true);
    await run;
    expect(phases).not.toContain('done');
    expect(called('desktop_update_install')).toHaveLength(1);
  });

  it('hands a stalled download to the notifier, which offers it once it arrives', async () => {
    bridge.answers.desktop_update_check = () => ({ version: '1.0.22' });
    const dl = manualDownload();
    const phases: SplashPhase[] = [];
    const run = runStartup((p) => phases.push(p), { stallMs: 40 });
    await tick(5);
    dl.channel!.send({ event: 'Started', data: { contentLength: 100 } });
    dl.channel!.send({ event: 'Progress', data: { chunkLength: 30 } });
    await run; // nothing for 40 ms
    expect(phases.at(-1)).toBe('done');

    const cards: (NotifierCard | null)[] = [];
    const notifier = new UpdateNotifier((c) => cards.push(c));
    expect(cards).toEqual([{ status: 'downloading', version: '1.0.22', progress: 30 }]);
    expect(await notifier.automaticCheck()).toBe(true); // same version: no second download
    expect(called('desktop_update_download')).toHaveLength(1);

    dl.channel!.send({ event: 'Progress', data: { chunkLength: 70 } });
    dl.channel!.send({ event: 'Finished' });
    dl.finish(true);
    await tick();
    expect(cards.at(-1)).toEqual({ status: 'ready', version: '1.0.22' });
    expect(called('desktop_update_install')).toEqual([]); // waits for the user
    await notifier.press();
    expect(called('desktop_update_install')).toHaveLength(1);
    notifier.dispose();
  });
});

describe('the update notifier', () => {
  let cards: (NotifierCard | null)[];
  let notifier: UpdateNotifier;
  beforeEach(() => {
    cards = [];
    notifier = new UpdateNotifier((c) => cards.push(c));
  });
  afterEach(() => notifier.dispose());

  it('downloads a found update in the background and installs it when asked', async () => {
    bridge.answers.desktop_update_check = () => ({ version: '1.0.22' });
    const dl = manualDownload();
    expect(await notifier.automaticCheck()).toBe(true);
    dl.channel!.send({ event: 'Started', data: { contentLength: 4 } });
    dl.channel!.send({ event: 'Progress', data: { chunkLength: 1 } });
    dl.channel!.send({ event: 'Finished' });
    dl.finish(true);
    await tick();
    expect(cards).toEqual([
      { status: 'downloading', version: '1.0.22', progress: 0 },
      { status: 'downloading', version: '1.0.22', progress: 0 },
      { status: 'downloading', version: '1.0.22', progress: 25 },
      { status: 'downloading', version: '1.0.22', progress: 100 },
      { status: 'ready', version: '1.0.22' },
    ]);
    // A manual check with the update waiting shows it again without asking anyone.
    bridge.calls.length = 0;
    await notifier.manualCheck();
    expect([cards.at(-1), bridge.calls]).toEqual([{ status: 'ready', version: '1.0.22' }, []]);

    bridge.answers.desktop_update_install = () => Promise.reject('kurulum başlatılamadı');
    await notifier.press();
    expect(cards.at(-1)).toEqual({ status: 'error', detail: null });
  });

  it('hides the card when the download fails, and offers the update again at the next check', async () => {
    bridge.answers.desktop_update_check = () => ({ version: '1.0.22' });
    const dl = manualDownload();
    await notifier.automaticCheck();
    dl.finish(false);
    await tick();
    expect(cards.at(-1)).toBeNull();
    await notifier.automaticCheck();
    expect(called('desktop_update_download')).toHaveLength(2);
  });

  it.each<[string, () => void, boolean, NotifierCard | undefined]>([
    ['a patch is applied', () => {
      const body = 'x'.repeat(1600);
      Object.assign(served, { 'ui-manifest.json': manifest(), 'ui-manifest.json.sig': 's', [`https://localhost/o/${sha(body)}`]: body });
      bridge.answers.ui_patch_prepare = () => ({ objectsBaseUrl: 'https://localhost/o', missing: [sha(body)], reused: 0 });
      bridge.answers.ui_patch_activate = () => ({ applied: true, frontendHash: HASH });
    }, true, { status: 'ui-patch-ready', bytes: 1600 }],
    ['the patch fails', () => Object.assign(served, { 'ui-manifest.json': '{', 'ui-manifest.json.sig': 's' }), true, { status: 'error', detail: 'manifest okunamadı' }],
    ['there is nothing', () => {}, false, undefined],
  ])('answers when %s', async (_n, arrange, answer, card) => {
    arrange();
    expect(await notifier.automaticCheck()).toBe(answer);
    expect(cards.at(-1)).toEqual(card);
  });

  it('ends a manual check with nothing new on "up to date", which hides itself', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    await notifier.manualCheck();
    expect(cards).toEqual([{ status: 'checking' }, { status: 'up-to-date', version: '1.0.21' }]);
    vi.advanceTimersByTime(4_999);
    expect(cards).toHaveLength(2);
    vi.advanceTimersByTime(1);
    expect(cards.at(-1)).toBeNull();
  });

  it.each<[string, () => void]>([
    ['no network at all', () => {
      served['release-control.json'] = served['ui-manifest.json'] = 'network-down';
      bridge.answers.desktop_update_check = () => Promise.reject('error sending request: Could not resolve host');
    }],
    ['the release manifest unreachable', () => {
      bridge.answers.desktop_update_check = () => Promise.reject('error sending request');
    }],
  ])('says a manual check could not be made with %s', async (_n, arrange) => {
    arrange();
    await notifier.manualCheck();
    expect(cards).toEqual([{ status: 'checking' }, { status: 'error', detail: null, unreachable: true }]);
    // The automatic check stays silent.
    cards.length = 0;
    await notifier.automaticCheck();
    expect(cards).toEqual([]);
  });

  it('reloads the window when release control evicts the patch, and stops the check', async () => {
    Object.assign(served, { 'release-control.json': '{"schema":1}\n', 'release-control.json.sig': '\nimza\n' });
    bridge.answers.release_control_apply = () => ({ applied: true, uiPatchEvicted: true });
    expect(await notifier.automaticCheck()).toBe(false);
    expect(reloads).toBe(1);
    expect(called('release_control_apply')[0].args).toEqual({ control: '{"schema":1}\n', signature: 'imza' });
    expect(called('desktop_update_check')).toEqual([]);
  });

  it('changes nothing after it is gone', async () => {
    bridge.answers.desktop_update_check = () => tick(20).then(() => ({ version: '1.0.22' }));
    const check = notifier.automaticCheck();
    notifier.dispose();
    expect(await check).toBe(false);
    expect([cards, called('desktop_update_download')]).toEqual([[], []]);
  });
});

describe('confirming a fresh patch', () => {
  beforeEach(() => forgetActivations());

  // Only the patch the page runs is confirmed: a start the shell could not
  // record serves the built-in interface, which proves nothing about the patch.
  it.each<[string | null, string | null, number]>([
    [HASH, HASH, 1],
    [HASH, HASH.toUpperCase(), 1],
    [null, ACTIVE, 0],
    [HASH, null, 0],
    [HASH, ACTIVE, 0],
  ])('with pending %s and active %s confirms %i time(s)', async (pending, active, times) => {
    bridge.answers.ui_patch_status = () => ({ ...STATUS, pendingHash: pending, activeHash: active });
    confirmPendingPatch(10);
    await tick(30);
    expect(called('ui_patch_confirm')).toHaveLength(times);
  });

  it('never confirms a patch this page activated itself, which it is not running', async () => {
    // The shell serves an activated patch at once; this page still runs the old one.
    let status: Omit<typeof STATUS, 'pendingHash'> & { pendingHash: string | null } = { ...STATUS };
    bridge.answers.ui_patch_status = () => status;
    Object.assign(served, { 'ui-manifest.json': manifest(), 'ui-manifest.json.sig': 's' });
    bridge.answers.ui_patch_prepare = () => ({ objectsBaseUrl: 'https://localhost/o', missing: [], reused: 3 });
    bridge.answers.ui_patch_activate = () => {
      status = { ...STATUS, activeHash: HASH, pendingHash: HASH };
      return { applied: true, frontendHash: HASH.toUpperCase() };
    };
    confirmPendingPatch(10);
    await runUiPatch();
    await tick(30);
    expect(called('ui_patch_confirm')).toHaveLength(0);
  });
});
