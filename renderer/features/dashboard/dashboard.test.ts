import { describe, expect, it } from 'vitest';
import { textsFor } from '@/lib/i18n';
import {
  businessSwitches,
  catalogueCounts,
  dashboardTiles,
  gapLine,
  gapTarget,
  setupGaps,
  statsOf,
  tileColour,
  visibleTiles,
} from '@/features/dashboard/dashboard';

const ids = (switches: Record<string, unknown>, type: string | null = 'cafe') => visibleTiles(switches, type).map((t) => t.id);
const ALWAYS = ['urunler', 'mesajlar', 'pos', 'musteriler', 'hizmet-paketleri', 'paket-talepleri', 'subeler', 'calisanlar', 'raporlar', 'icerik-uyarilari', 'ayarlar'];

describe('dashboard tiles', () => {
  it('keeps the nineteen tiles in their order and groups', () => {
    expect(dashboardTiles.map((t) => `${t.group[0]}:${t.id}`)).toEqual([
      'm:urunler', 'm:siparisler', 'm:mesajlar', 'm:pos', 'm:qr-menu', 'm:randevular', 'm:musteriler', 'm:hizmet-paketleri',
      'm:paket-talepleri', 'b:teslimat-bolgeleri', 'b:servis-takip', 'b:otopark', 'b:taksi', 'b:kampanyalar', 'b:subeler',
      'b:calisanlar', 'b:raporlar', 'b:icerik-uyarilari', 'b:ayarlar',
    ]);
  });

  it.each<[string, Record<string, unknown>, string | null, string[], string[]]>([
    ['nothing switched: features left unset still show, those needing order do not', {}, 'cafe', ['siparisler', 'randevular', 'otopark', 'servis-takip'], ['qr-menu', 'teslimat-bolgeleri', 'kampanyalar', 'taksi']],
    ['order switched off hides orders', { order: false }, 'cafe', [], ['siparisler']],
    ['a feature that needs order stays hidden without it', { qrMenu: true, delivery: true }, 'cafe', [], ['qr-menu', 'teslimat-bolgeleri']],
    ['with order on its dependants show', { order: true, qrMenu: true, delivery: true }, 'cafe', ['qr-menu', 'teslimat-bolgeleri'], []],
    ['campaigns need order or appointment', { appointment: true }, 'cafe', ['kampanyalar'], []],
    ['a feature switched off hides its tile', { parking: false, serviceTracking: false }, 'cafe', [], ['otopark', 'servis-takip']],
    ['taxi needs the type and the module', { rides: true }, 'taxi_station', ['taksi'], []],
    ['taxi hidden for another type', { rides: true }, 'cafe', [], ['taksi']],
    ['taxi hidden without the module', { rides: false }, 'taxi_station', [], ['taksi']],
    ['an unset type is classic', { rides: true }, null, [], ['taksi']],
  ])('%s', (_name, switches, type, shown, hidden) => {
    const visible = ids(switches, type);
    for (const id of [...ALWAYS, ...shown]) expect(visible, id).toContain(id);
    for (const id of hidden) expect(visible, id).not.toContain(id);
  });

  it('overlays module switches with feature switches', () => {
    expect(businessSwitches({ pos: true, rides: true }, { rides: false, order: true })).toEqual({ pos: true, rides: false, order: true });
    expect(ids(businessSwitches({ rides: true }, { rides: false }), 'taxi_station')).not.toContain('taksi');
  });

  it('colours an unknown tile like the settings tile', () => {
    expect(tileColour('siparisler')).toBe('#ea580c');
    expect(tileColour('nowhere')).toBe('#6b7280');
  });
});

describe('dashboard figures', () => {
  it.each<[unknown, unknown]>([
    [{ stats: { pendingOrders: 2 } }, { pendingOrders: 2 }],
    [{ pendingOrders: 4 }, { pendingOrders: 4 }],
    [null, null],
    [[1, 2], null],
    ['oops', null],
  ])('takes the figures of %j', (answer, expected) => {
    expect(statsOf(answer)).toEqual(expected);
  });
});

describe('set-up gaps', () => {
  const t = textsFor('tr');

  it.each<[string, Record<string, unknown>, string, Record<string, number>, [string, string[]][]]>([
    ['delivery without products', { order: true, delivery: true }, 'cafe', { products: 0, services: 3 }, [['products', ['delivery']]]],
    ['grouped by content kind in the order met', { qrMenu: true, appointment: true, pos: true, serviceTracking: true }, 'cafe', { products: 0, services: 0 }, [['products', ['qrMenu', 'pos']], ['services', ['appointment', 'serviceTracking']]]],
    ['content present', { delivery: true }, 'cafe', { products: 2 }, []],
    ['count not known yet', { delivery: true, housekeeping: true }, 'hotel', {}, []],
    ['rooms from the resource list', { housekeeping: true, rooms: true }, 'hotel', { rooms: 0 }, [['rooms', ['housekeeping']]]],
    ['switch not true', { delivery: 'yes', pos: false }, 'cafe', { products: 0 }, []],
    ['a type list that excludes the business type', { reservation: true }, 'cafe', { rooms: 0 }, []],
    ['a negative count is a gap', { cargo: true }, 'cafe', { products: -1 }, [['products', ['cargo']]]],
  ])('%s', (_name, switches, type, counts, expected) => {
    expect(setupGaps(switches, type, counts).map((g) => [g.content, g.features])).toEqual(expected);
  });

  it('writes a gap line with feature names, module names, else the key', () => {
    expect(gapLine(t, { content: 'products', features: ['delivery', 'pos'] })).toBe('Önce ürün ekleyin · Paket Servis, POS / Adisyon');
    expect(gapLine(t, { content: 'rooms', features: ['housekeeping', 'mystery'] })).toBe('Önce oda ekleyin · Kat Hizmetleri, mystery');
    expect(gapLine(textsFor('en'), { content: 'services', features: ['appointment'] })).toBe('Add services first · Appointment & Reservation');
  });

  it.each([
    ['products', 'urunler', 'products'],
    ['services', 'urunler', 'services'],
    ['rooms', 'ayarlar', 'rooms'],
  ] as const)('sends the %s gap to %s with tab %s', (content, page, tab) => {
    expect(gapTarget(content)).toMatchObject({ page, tab });
  });

  it('counts branch products and services with the business ones', () => {
    expect(
      catalogueCounts({
        businesses: [
          { products: [{}, {}], services: [], branchProducts: [{ products: [{}] }, { products: null }, 'x'], branchServices: [{ services: [{}, {}] }] },
        ],
      }),
    ).toEqual({ products: 3, services: 2 });
    expect(catalogueCounts([{ products: [] }])).toEqual({ products: 0, services: 0 });
    expect(catalogueCounts({ businesses: [] })).toBeNull();
  });
});
