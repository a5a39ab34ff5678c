// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import {
  DEFAULT_FAB_POSITION,
  FAB_MARGIN,
  actionEffect,
  actionLabel,
  clickedPart,
  explainPart,
  failureText,
  fabPlacement,
  localIntent,
  messageId,
  moveFabByKey,
  parseActions,
  planMessage,
  readFabPosition,
  replyOf,
  runnableEffect,
  snapFab,
  turkishLower,
  type AssistantAction,
  type ClickedPart,
} from '@/lib/assistant';

describe('message ids', () => {
  it('are the time in ms, a hyphen and base-36 characters, different each time', () => {
    expect(messageId(1_700_000_000_123, () => 0.5)).toBe('1700000000123-i');
    const ids = new Set(Array.from({ length: 200 }, () => messageId(42)));
    expect(ids.size).toBe(200);
    for (const id of ids) expect(id).toMatch(/^42-[0-9a-z]+$/);
  });
});

describe('requests answered without the service', () => {
  it.each<[string, string | null]>([
    ['Yeni ürün eklemek istiyorum', 'product-add'],
    ['ÜRÜN EKLE', 'product-add'],
    ['YENİ ÜRÜN', 'product-add'],
    ['Yeni hizmet tanımla', 'service-add'],
    ['HİZMET EKLEMEK istiyorum', 'service-add'],
    // Both words: the service comes first.
    ['Hizmet ve ürün ekle', 'service-add'],
    // Dotless capital I lower-cases to "ı": "HIZMET" is not "hizmet".
    ['HIZMET EKLE', null],
    ['Ayarlar nerede?', 'settings-tabs'],
    ['AYARLARI AÇ', 'settings-tabs'],
    ['Ürünlerimi listele', null],
    ['Hizmetlerim hangileri?', null],
    ['Bekleyen siparişleri göster.', null],
    ['urun ekle', null],
  ])('%j → %s', (text, tour) => {
    expect(localIntent(text)).toBe(tour);
  });

  it('lower-cases the dotted and dotless capitals by Turkish rules', () => {
    expect(turkishLower('İSTANBUL IŞIK')).toBe('istanbul ışık');
    expect(turkishLower('İ')).toHaveLength(1);
  });

  it.each<[string, string | null, string]>([
    ['   ', 'b1', 'refused'],
    ['Yeni ürün', null, 'refused'],
    ['  Yeni ürün eklemek istiyorum ', 'b1', 'local:product-add:Yeni ürün eklemek istiyorum'],
    [' Bugünkü randevuları göster. ', 'b1', 'ask:Bugünkü randevuları göster.'],
  ])('plans %j with business %s as %s', (text, business, plan) => {
    const p = planMessage(text, business);
    const shown = p.kind === 'refused' ? 'refused' : p.kind === 'local' ? `local:${p.tourId}:${p.text}` : `ask:${p.text}`;
    expect(shown).toBe(plan);
  });
});

describe("the service's answer", () => {
  it('keeps the known actions with a label and drops the rest', () => {
    const actions = parseActions([
      { type: 'navigate', label: 'Siparişlere git', payload: { path: '/kolvu/siparisler', tab: 'package-requests' } },
      { type: 'start_task_tour', label: 'Ürün ekle', requiresConfirmation: true, payload: { tourId: 'product-add', extra: 1 } },
      { type: 'delete_everything', label: 'Sil' },
      { type: 'start_tour', label: '   ' },
      { type: 'filter_orders', label: 'Bekleyenler', requiresConfirmation: 'yes', payload: 'x' },
      null,
      'navigate',
    ]);
    expect(actions).toEqual([
      { type: 'navigate', label: 'Siparişlere git', requiresConfirmation: false, payload: { path: '/kolvu/siparisler', tab: 'package-requests' } },
      { type: 'start_task_tour', label: 'Ürün ekle', requiresConfirmation: true, payload: { tourId: 'product-add' } },
      { type: 'filter_orders', label: 'Bekleyenler', requiresConfirmation: false, payload: {} },
    ]);
    expect(parseActions({ type: 'navigate' })).toEqual([]);
  });

  it.each<[unknown, string, number]>([
    [{ message: 'Bekleyen 3 sipariş var.', actions: [{ type: 'start_tour', label: 'Tur' }] }, 'Bekleyen 3 sipariş var.', 1],
    [{ message: '  ', actions: 'none' }, 'İsteğinizi değerlendirdim.', 0],
    [null, 'İsteğinizi değerlendirdim.', 0],
    ['<b>metin</b>', 'İsteğinizi değerlendirdim.', 0],
  ])('reply of %j', (answer, text, actionCount) => {
    const reply = replyOf(answer, 'İsteğinizi değerlendirdim.');
    expect(reply.text).toBe(text);
    expect(reply.actions).toHaveLength(actionCount);
  });

  const texts = { answerFailed: 'Asistan yanıtı alınamadı', unavailable: 'Asistan şu an yanıt veremiyor.' };
  it.each<[number | undefined, unknown, string]>([
    [500, 'Model geçici olarak kullanılamıyor', 'Model geçici olarak kullanılamıyor'],
    [400, '  ', 'Asistan yanıtı alınamadı'],
    [429, undefined, 'Asistan yanıtı alınamadı'],
    [undefined, 'ignored', 'Asistan şu an yanıt veremiyor.'],
    [302, 'ignored', 'Asistan şu an yanıt veremiyor.'],
  ])('a failure with status %s and error %j shows %j', (status, error, text) => {
    expect(failureText(status, error, texts)).toBe(text);
  });
});

describe('actions', () => {
  const action = (over: Partial<AssistantAction>): AssistantAction => ({
    type: 'start_tour',
    label: 'Tur',
    requiresConfirmation: false,
    payload: {},
    ...over,
  });

  it('labels an action that needs confirmation', () => {
    expect(actionLabel(action({ requiresConfirmation: true, label: 'Kampanya oluştur' }), 'Onayla:')).toBe('Onayla: Kampanya oluştur');
    expect(actionLabel(action({ label: 'Tur' }), 'Onayla:')).toBe('Tur');
  });

  it.each<[Partial<AssistantAction>, unknown]>([
    [{ type: 'start_tour', payload: { tourId: 'ignored' } }, { kind: 'general-tour' }],
    [{ type: 'start_task_tour', payload: { tourId: 'service-add' } }, { kind: 'task-tour', tourId: 'service-add' }],
    [{ type: 'start_task_tour', payload: {} }, null],
    [{ type: 'navigate', payload: { path: '/kolvu/ayarlar', tab: 'hours' } }, { kind: 'route', path: '/kolvu/ayarlar', tab: 'hours' }],
    [{ type: 'navigate', payload: { path: '/kolvu/urunler' } }, { kind: 'route', path: '/kolvu/urunler' }],
    [{ type: 'navigate', payload: { tab: 'hours' } }, null],
    [{ type: 'filter_orders' }, { kind: 'route', path: '/kolvu/siparisler' }],
    [{ type: 'filter_appointments' }, { kind: 'route', path: '/kolvu/randevular' }],
    [{ type: 'unknown' as AssistantAction['type'] }, null],
  ])('%j does %j', (over, effect) => {
    expect(actionEffect(action(over))).toEqual(effect);
  });

  // What the sidebar of a hotel offers: its front desk hosts the stay requests.
  const HOTEL_ENTRIES = ['dashboard', 'urunler', 'siparisler', 'otel', 'otel-odalar', 'rezervasyonlar', 'mesajlar', 'ayarlar'];
  it.each<[string, boolean, Partial<AssistantAction>, string[]]>([
    ["the hotel's stay requests, hosted by its front desk", true, { type: 'navigate', payload: { path: '/kolvu/otel/rezervasyonlar' } }, HOTEL_ENTRIES],
    ['the stay requests without a front desk', false, { type: 'navigate', payload: { path: '/kolvu/otel/rezervasyonlar' } }, ['dashboard', 'siparisler']],
    ['a page with its query', true, { type: 'navigate', payload: { path: '/kolvu/siparisler?durum=bekleyen' } }, HOTEL_ENTRIES],
    ['a page the business does not offer', false, { type: 'navigate', payload: { path: '/kolvu/taksi' } }, HOTEL_ENTRIES],
    ['no page of the panel', false, { type: 'navigate', payload: { path: '/kolvu/yok' } }, HOTEL_ENTRIES],
    ['outside the panel', false, { type: 'navigate', payload: { path: '/hakkimizda' } }, HOTEL_ENTRIES],
    ['the appointments filter of a business without appointments', false, { type: 'filter_appointments' }, HOTEL_ENTRIES],
    ['a tour, whatever is offered', true, { type: 'start_tour' }, []],
  ])('%s: offered %s', (_name, runnable, over, entries) => {
    expect(runnableEffect(action(over), entries) !== null).toBe(runnable);
  });
});

describe("the floating button's place", () => {
  const viewport = { width: 1000, height: 700 };
  const button = { width: 100, height: 40 };
  // Free height: 700 - 2 * 12 - 40.
  const free = 636;

  it.each<[string | null, unknown]>([
    [null, DEFAULT_FAB_POSITION],
    ['not json', DEFAULT_FAB_POSITION],
    ['[]', DEFAULT_FAB_POSITION],
    ['{"side":"middle","topRatio":0.2}', DEFAULT_FAB_POSITION],
    ['{"side":"left","topRatio":0.25}', { side: 'left', topRatio: 0.25 }],
    ['{"side":"left","topRatio":3}', { side: 'left', topRatio: 1 }],
    ['{"side":"right","topRatio":-1}', { side: 'right', topRatio: 0 }],
    ['{"side":"left","topRatio":"0.5"}', { side: 'left', topRatio: DEFAULT_FAB_POSITION.topRatio }],
  ])('reads %j as %j', (stored, pos) => {
    expect(readFabPosition(stored)).toEqual(pos);
  });

  it('sits 12 px from the edges, at its ratio of the free height', () => {
    expect(DEFAULT_FAB_POSITION.side).toBe('right');
    expect(fabPlacement({ side: 'left', topRatio: 0 }, viewport, button)).toEqual({ left: FAB_MARGIN, top: FAB_MARGIN });
    expect(fabPlacement({ side: 'right', topRatio: 1 }, viewport, button)).toEqual({ left: 888, top: 12 + free });
    expect(fabPlacement({ side: 'right', topRatio: 0.5 }, viewport, button).top).toBe(12 + free / 2);
    // A window smaller than the button keeps it at the margins.
    expect(fabPlacement({ side: 'right', topRatio: 1 }, { width: 50, height: 30 }, button)).toEqual({ left: 12, top: 12 });
  });

  it('snaps a dropped button to the side its centre is on', () => {
    expect(snapFab({ left: 380, top: 12 + free / 4 }, viewport, button)).toEqual({ side: 'left', topRatio: 0.25 });
    expect(snapFab({ left: 460, top: 5000 }, viewport, button)).toEqual({ side: 'right', topRatio: 1 });
    expect(snapFab({ left: -40, top: -40 }, viewport, button)).toEqual({ side: 'left', topRatio: 0 });
  });

  it('keeps its place when the window is resized', () => {
    const pos = snapFab({ left: 20, top: 12 + free / 2 }, viewport, button);
    const wide = fabPlacement(pos, { width: 1600, height: 900 }, button);
    expect(wide).toEqual({ left: 12, top: 12 + (900 - 24 - 40) / 2 });
  });

  it.each<[string, boolean, number, string]>([
    ['ArrowUp', false, 0.5 - 16 / free, 'right'],
    ['ArrowDown', false, 0.5 + 16 / free, 'right'],
    ['ArrowUp', true, 0.5 - 48 / free, 'right'],
    ['ArrowDown', true, 0.5 + 48 / free, 'right'],
    ['ArrowLeft', false, 0.5, 'left'],
    ['ArrowRight', true, 0.5, 'right'],
  ])('%s (Shift %s) moves it to ratio %f on the %s', (key, shift, ratio, side) => {
    const moved = moveFabByKey({ side: 'right', topRatio: 0.5 }, key, shift, viewport, button)!;
    expect(moved.side).toBe(side);
    expect(moved.topRatio).toBeCloseTo(ratio, 10);
    expect(fabPlacement(moved, viewport, button).top).toBeCloseTo(12 + ratio * free, 6);
  });

  it('stops at the top and bottom and ignores other keys', () => {
    expect(moveFabByKey({ side: 'left', topRatio: 0.01 }, 'ArrowUp', true, viewport, button)).toEqual({ side: 'left', topRatio: 0 });
    expect(moveFabByKey({ side: 'left', topRatio: 1 }, 'ArrowDown', false, viewport, button)).toEqual({ side: 'left', topRatio: 1 });
    expect(moveFabByKey({ side: 'left', topRatio: 0.4 }, 'Enter', false, viewport, button)).toBeNull();
  });
});

describe('"what is this?"', () => {
  const texts = {
    thisArea: 'Bu alan',
    noTourText: 'Bu alan için kayıtlı detaylı tur açıklaması yok.',
    unknownArea: 'Bu alanı tanıyamadım. Bir buton, kart veya form alanına tekrar tıklayın.',
  };
  const steps: Record<string, { title: string; text: string }> = {
    'nav-orders': { title: 'Siparişler', text: 'Gelen siparişleri buradan yönetin.' },
  };
  const stepFor = (id: string) => steps[id] ?? null;
  const part = (over: Partial<ClickedPart>): ClickedPart => ({ markId: null, label: null, title: null, text: null, ...over });

  it.each<[string, ClickedPart | null, string]>([
    ['a marked part with a tour step', part({ markId: 'nav-orders', label: 'ignored' }), 'Siparişler\n\nGelen siparişleri buradan yönetin.'],
    ['a marked part without a step', part({ markId: 'orders-list', label: 'Sipariş listesi' }), `Sipariş listesi\n\n${texts.noTourText}`],
    ['the title when there is no label', part({ label: '  ', title: 'Yenile', text: 'x' }), `Yenile\n\n${texts.noTourText}`],
    ['its text, blanks collapsed', part({ text: '  Bekleyen \n\n  siparişler\t(3) ' }), `Bekleyen siparişler (3)\n\n${texts.noTourText}`],
    ['a part without any name', part({ text: '   ' }), `Bu alan\n\n${texts.noTourText}`],
    ['nothing', null, texts.unknownArea],
  ])('%s', (_, clicked, explanation) => {
    expect(explainPart(clicked, stepFor, texts)).toBe(explanation);
  });

  it('cuts a long name to its first 120 characters', () => {
    const explanation = explainPart(part({ text: `${'ş'.repeat(119)}😀 and more` }), stepFor, texts);
    expect(explanation.split('\n\n')[0]).toBe(`${'ş'.repeat(119)}😀`);
  });

  it('reads the nearest marked element, else the clicked one', () => {
    document.body.innerHTML = `
      <nav data-onboarding-id="nav-orders" aria-label="Siparişler menüsü"><span id="inner">Siparişler</span></nav>
      <label for="q">Ara</label><input id="q">
      <p id="h">Başlık</p><button id="b" aria-labelledby="h" title="ipucu">x</button>
      <div id="plain" title="Yardım">  metin  </div>
      <section><button aria-label="Karanlık mod"><svg aria-hidden="true"><path id="icon"></path></svg></button></section>`;
    const at = (sel: string) => document.querySelector(sel);
    expect(clickedPart(at('#inner'))).toEqual({ markId: 'nav-orders', label: 'Siparişler menüsü', title: null, text: 'Siparişler' });
    expect(clickedPart(at('#q'))).toMatchObject({ markId: null, label: 'Ara' });
    expect(clickedPart(at('#b'))).toMatchObject({ markId: null, label: 'Başlık', title: 'ipucu' });
    expect(clickedPart(at('#plain'))).toMatchObject({ markId: null, label: null, title: 'Yardım' });
    expect(clickedPart(at('#icon'))).toMatchObject({ markId: null, label: 'Karanlık mod' });
    expect(clickedPart(document.body)).toBeNull();
    expect(clickedPart(null)).toBeNull();
  });
});
