// @vitest-environment jsdom
// The door's plan for an opening: which business, branch, page, tab and
// waiting record the store gets, or nothing for a business that is not the
// user's; and a waiting record that never outlives its page and scope.
import { beforeEach, describe, expect, it } from 'vitest';
import { knowBusinesses, openRecord, openingFields, takeOpened } from '@/lib/door';
import { guardCancel, guardRevert, registerUnsavedSource } from '@/lib/navigation';
import { useStore, type BusinessEntry, type StoreState } from '@/lib/store';

const LIST: BusinessEntry[] = [
  {
    id: 'b1', uuid: 'b1-uuid', slug: 'ayse-kafe', businessType: 'cafe', features: { order: true }, modules: { pos: true },
    branches: [{ id: 'br1', features: { delivery: true } }, { id: 'br2' }],
  },
  { id: 'b2', uuid: 'b2-uuid', slug: 'deniz-otel', businessType: 'hotel', features: {}, modules: { rooms: true }, branches: [{ id: 'br3' }] },
];

const AT_CAFE_BR1: Partial<StoreState> = {
  businessId: 'b1', businessSlug: 'ayse-kafe', businessObjectId: 'b1-uuid', selectedBranchId: 'br1',
  businessFeatures: { order: true, delivery: true }, businessType: 'cafe', modules: { pos: true }, activePage: 'dashboard', pendingOpen: null,
};

beforeEach(() => {
  guardCancel();
  useStore.setState(AT_CAFE_BR1);
  knowBusinesses(LIST);
});

const plan = (target: Parameters<typeof openingFields>[0]) => openingFields(target, LIST, useStore.getState());

describe('the plan of an opening', () => {
  it.each<[string, Parameters<typeof openingFields>[0], Partial<StoreState> | null]>([
    ['a page of the business shown', { page: 'musteriler' }, { activePage: 'musteriler', pendingOpen: null }],
    ['another branch', { page: 'siparisler', branch: 'br2' }, { selectedBranchId: 'br2', activePage: 'siparisler' }],
    ['the business named by its slug, the branch kept', { page: 'randevular', business: 'ayse-kafe' }, { activePage: 'randevular' }],
    ['another business, at its first branch', { page: 'siparisler', business: 'deniz-otel' }, { businessId: 'b2', selectedBranchId: 'br3', businessType: 'hotel', activePage: 'siparisler' }],
    ['another business named by its uuid, at the branch named', { page: 'otel-talepleri', business: 'b2-uuid', branch: 'br3' }, { businessId: 'b2', selectedBranchId: 'br3', activePage: 'otel-talepleri' }],
    ['an alias, on its tab', { page: 'paket-talepleri' }, { activePage: 'siparisler', pendingSiparislerTab: 'package-requests' }],
    ['a tab the page has', { page: 'urunler', tab: 'packages' }, { activePage: 'urunler', pendingUrunlerTab: 'packages' }],
    ['a business that is not the user’s', { page: 'siparisler', business: 'baska-isletme' }, null],
    // A branch its business does not list opens the business's page, as a target without a branch does.
    ['a branch of another business, the business shown', { page: 'siparisler', business: 'b1', branch: 'br3' }, { activePage: 'siparisler', pendingOpen: null }],
    ['a branch the other business does not list', { page: 'siparisler', business: 'b2', branch: 'br1' }, { businessId: 'b2', selectedBranchId: 'br3', activePage: 'siparisler' }],
  ])('%s', (_name, target, want) => {
    const got = plan(target);
    if (want === null) expect(got).toBeNull();
    else expect(got).toMatchObject(want);
  });

  it("gives a branch without switches of its own the business's, not the last branch's", () => {
    expect(plan({ page: 'siparisler', branch: 'br2' })?.businessFeatures).toEqual({ order: true });
  });

  it('keeps a record waiting for its page, business and, when named, branch', () => {
    expect(plan({ page: 'mesajlar', business: 'b2', record: 'c9' })?.pendingOpen).toMatchObject({ page: 'mesajlar', business: 'b2', branch: null, record: 'c9' });
    expect(plan({ page: 'mesajlar', branch: 'br2', record: 'c3' })?.pendingOpen).toMatchObject({ business: 'b1', branch: 'br2', record: 'c3' });
    expect(plan({ page: 'mesajlar', business: 'b2', branch: 'gone', record: 'c9' })?.pendingOpen).toMatchObject({ business: 'b2', branch: null, record: 'c9' });
  });
});

describe('an opening', () => {
  it('asks once, and after İptal leaves everything as it was', async () => {
    const source = registerUnsavedSource(true, () => true, () => {}, 'test');
    await openRecord({ page: 'mesajlar', business: 'b2', record: 'c9' });
    expect(useStore.getState()).toMatchObject({ businessId: 'b1', activePage: 'dashboard', pendingOpen: null });
    guardCancel();
    expect(useStore.getState()).toMatchObject({ businessId: 'b1', selectedBranchId: 'br1', activePage: 'dashboard', pendingOpen: null });
    source.remove();
  });

  it('after Geri Al switches business, branch and page at once, the record waiting', async () => {
    const source = registerUnsavedSource(true, () => true, () => {}, 'test');
    const seen: string[] = [];
    const off = useStore.subscribe((s) => seen.push(`${s.businessId}|${s.activePage}`));
    await openRecord({ page: 'mesajlar', business: 'b2', record: 'c9' });
    guardRevert();
    off();
    // No state in between: no page of the old business ever sees the record.
    expect(seen).toEqual(['b2|mesajlar']);
    expect(useStore.getState().pendingOpen).toMatchObject({ business: 'b2', record: 'c9' });
    source.remove();
  });

  it('drops a waiting record once its page or scope is left, and a taken one is gone', async () => {
    await openRecord({ page: 'mesajlar', record: 'c3' });
    const nonce = useStore.getState().pendingOpen!.nonce;
    useStore.setState({ selectedBranchId: 'br2' });
    expect(useStore.getState().pendingOpen).not.toBeNull();
    useStore.setState({ activePage: 'dashboard' });
    expect(useStore.getState().pendingOpen).toBeNull();

    await openRecord({ page: 'mesajlar', record: 'c3' });
    const next = useStore.getState().pendingOpen!.nonce;
    expect(next).not.toBe(nonce);
    takeOpened(nonce, true);
    expect(useStore.getState().pendingOpen?.nonce).toBe(next);
    takeOpened(next, true);
    expect(useStore.getState().pendingOpen).toBeNull();
  });
});
