// The quick sale page: the counter till. Items of one branch's catalogue go
// into a cart by click or barcode, a coupon may come off, and the sale is
// recorded as one paid order, retried with the same key after a failure.
// A sale starts only while the business read it names its branch from is ok.
import { ScanBarcode } from 'lucide-react';
import { Camera } from '@/lib/pageIcons';
import { useEffect, useMemo, useRef, useState } from 'react';
import { FilterChips, SearchBox } from '@/components/kit/Filters';
import ScannerDialog from '@/components/kit/ScannerDialog';
import { EmptyState, LoadError, LoadingPlaceholder, PageBody } from '@/components/kit/PageFrame';
import { useFormReads } from '@/components/kit/ReadGate';
import { useWrite } from '@/components/kit/useWrite';
import { apiErrorMessage, loadErrorText, toastApiError, useApi } from '@/lib/api';
import { IdempotencyKeys } from '@/lib/idempotency';
import { usePageTexts } from '@/lib/pageTexts';
import { localName } from '@/lib/serviceText';
import { parseAnswer } from '@/lib/schemas';
import {
  addToCart,
  branchCatalogue,
  branchesOf,
  businessOf,
  categoriesOf,
  chosenBranch,
  couponDiscount,
  CheckedCouponAnswer,
  CouponsAnswer,
  PosBusinessesAnswer,
  filterItems,
  findByBarcode,
  receiptOf,
  removeLine,
  saleBody,
  saleSignature,
  stepQuantity,
  subtotalOf,
  type CartLine,
  type CatalogItem,
  type Coupon,
  type PaymentMethod,
  type Receipt,
  type TypeFilter,
  type Variant,
} from '@/features/pos/pos';
import { useStore } from '@/lib/store';
import CartPanel from './CartPanel';
import ItemCard from './ItemCard';
import { ReceiptDialog, VariantDialog } from './PosDialogs';
import { posTexts } from './texts';

const NO_LINES: CartLine[] = [];

function dialogOpen(): boolean {
  return document.querySelector('[role="dialog"], [role="alertdialog"]') !== null;
}

export default function PosPage() {
  const { p, t, language } = usePageTexts(posTexts);
  const businessId = useStore((s) => s.businessId);
  const q = businessId ? encodeURIComponent(businessId) : '';
  const businessRead = useApi(businessId ? `/api/vendor/businesses?businessId=${q}` : null, { schema: PosBusinessesAnswer });
  const couponsRead = useApi(businessId ? `/api/coupons?businessId=${q}` : null, { schema: CouponsAnswer });
  // The till chooses its branch itself: a branch change in the sidebar leaves its writes be.
  const write = useWrite({ level: 'business' });
  // The sale and a typed coupon's check are built from the catalogue read: while it fails the cart keeps its lines and says why it waits.
  const saleReads = useFormReads([businessRead], p.loadFailed);

  const [branchChoice, setBranchChoice] = useState<string | null>(null);
  const [type, setType] = useState<TypeFilter>('all');
  const [category, setCategory] = useState<string | null>(null);
  const [search, setSearch] = useState('');
  const [barcode, setBarcode] = useState('');
  // One cart per branch of the till: its lines are that branch's items, sold for that branch only.
  const [carts, setCarts] = useState<Readonly<Record<string, CartLine[]>>>({});
  const [variantFor, setVariantFor] = useState<CatalogItem | null>(null);
  const [paymentMethod, setPaymentMethod] = useState<PaymentMethod>('cash');
  const [coupon, setCoupon] = useState<Coupon | null>(null);
  const [code, setCode] = useState('');
  const [couponError, setCouponError] = useState<string | null>(null);
  const [receipt, setReceipt] = useState<Receipt | null>(null);
  const [scanning, setScanning] = useState(false);
  const barcodeInput = useRef<HTMLInputElement>(null);
  const saleKeys = useRef(new IdempotencyKeys());
  const selling = write.isBusy('sale');
  const checking = write.isBusy('coupon');

  const business = businessOf(businessRead.status === 'ok' ? businessRead.data : [], businessId);
  const branches = branchesOf(business);
  const branchId = chosenBranch(branches, branchChoice);
  // A failed re-read keeps the till on the branch it had, so its cart stays in view rather than another's empty one.
  const heldBranch = useRef<{ businessId: string | null; branchId: string | null } | null>(null);
  if (businessRead.status === 'ok') heldBranch.current = { businessId, branchId };
  const held = businessRead.status === 'error' && heldBranch.current?.businessId === businessId ? heldBranch.current.branchId : branchId;
  const cartKey = held ?? '';
  const cart = carts[cartKey] ?? NO_LINES;
  // The cart is locked while its sale runs: a change then would be sold or dropped unseen.
  const changeCart = (change: (c: CartLine[]) => CartLine[]) => {
    if (!selling) setCarts((all) => ({ ...all, [cartKey]: change(all[cartKey] ?? NO_LINES) }));
  };
  const items = useMemo(() => branchCatalogue(business, branchId), [business, branchId]);
  const categories = categoriesOf(items);
  const shown = filterItems(items, type, category, search);
  const subtotal = subtotalOf(cart);
  const discount = couponDiscount(coupon, subtotal);

  // Every way of emptying the cart also drops the coupon.
  const cartEmpty = cart.length === 0;
  useEffect(() => {
    if (!cartEmpty) return;
    setCoupon(null);
    setCode('');
    setCouponError(null);
  }, [cartEmpty]);

  const pick = (item: CatalogItem, variant: Variant | null = null) => {
    if (item.variants.length > 0 && !variant) {
      setVariantFor(item);
      return;
    }
    changeCart((c) => addToCart(c, item, variant));
  };

  const scan = (text: string) => {
    const found = findByBarcode(items, text);
    if (found) pick(found);
  };

  // F2 and F4 belong to this page; a shown dialog keeps its keys.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.defaultPrevented || e.isComposing || dialogOpen()) return;
      if (e.key === 'F2') {
        e.preventDefault();
        barcodeInput.current?.focus();
      } else if (e.key === 'F4') {
        e.preventDefault();
        setScanning(true);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const checkCode = () => {
    if (!businessId) return;
    setCouponError(null);
    // A coupon is for a cart of the catalogue read: checked only while that read is ok.
    void write.run({
      row: 'coupon',
      needs: [businessRead],
      work: async (kit) => parseAnswer(CheckedCouponAnswer, await kit.send('post', '/api/coupons', { businessId: kit.scope.businessId, code: code.trim() })),
      done: (answer) => {
        const found = answer;
        if (!found) {
          setCouponError(p.invalidCoupon);
          return;
        }
        setCoupon(found);
        setCode('');
      },
      failed: (error) => setCouponError(apiErrorMessage(error, p.invalidCoupon)),
    });
  };

  const toggleCoupon = (c: Coupon) => {
    setCouponError(null);
    setCoupon((now) => (now?.campaignId === c.campaignId ? null : c));
  };

  const complete = () => {
    if (!businessId || cart.length === 0) return;
    const input = { businessId, branchId, paymentMethod, coupon, cart };
    const key = saleKeys.current.keyFor(saleSignature(input));
    // The branch comes from the business read: never sold without it after that read failed.
    void write.run({
      row: 'sale',
      label: p.saleLabel,
      needs: [businessRead],
      work: (kit) => kit.send<{ order?: unknown }>('post', '/api/vendor/pos', saleBody(input, key)),
      done: (answer) => {
        saleKeys.current.forget();
        setReceipt(receiptOf(answer?.order));
        setCarts((all) => ({ ...all, [input.branchId ?? '']: NO_LINES }));
        void businessRead.mutate();
      },
      failed: (error) => toastApiError(error, t.common.actionFailed),
    });
  };

  return (
    <PageBody testId="pos-page">
      <h1 className="text-xl font-semibold">{t.nav.pos}</h1>
      {businessRead.status !== 'ok' && businessRead.status !== 'error' ? (
        <LoadingPlaceholder text={p.loading} />
      ) : (
        <div className="flex flex-col gap-4 lg:flex-row lg:items-start">
          <section className="flex min-w-0 flex-1 flex-col gap-3" data-onboarding-id="pos-catalogue">
            <div className="flex flex-wrap items-center gap-2" data-onboarding-id="pos-search">
              <form
                className="relative min-w-56 flex-1"
                onSubmit={(e) => {
                  e.preventDefault();
                  if (barcode.trim() !== '') scan(barcode);
                  setBarcode('');
                }}
              >
                <ScanBarcode className="pointer-events-none absolute left-2.5 top-1/2 h-4 w-4 -translate-y-1/2 text-muted-foreground" aria-hidden />
                <input
                  ref={barcodeInput}
                  className="input !pl-8"
                  value={barcode}
                  placeholder={p.barcode}
                  aria-label={p.barcode}
                  data-testid="barcode"
                  onChange={(e) => setBarcode(e.target.value)}
                />
              </form>
              <button type="button" className="btn-secondary" onClick={() => setScanning(true)} data-testid="pos-camera">
                <Camera className="h-4 w-4" aria-hidden />
                {p.camera}
              </button>
              <SearchBox className="min-w-48 flex-1" value={search} onChange={setSearch} placeholder={p.search} testId="pos-search" />
              {branches.length > 1 && (
                <select className="input !w-auto max-w-56" aria-label={p.branch} value={branchId ?? ''} onChange={(e) => setBranchChoice(e.target.value)} data-testid="pos-branch">
                  {branches.map((b) => (
                    <option key={b.id} value={b.id}>
                      {localName(b.name, language)}
                    </option>
                  ))}
                </select>
              )}
            </div>
            <FilterChips
              value={type}
              onChange={(v) => {
                setType(v as TypeFilter);
                setCategory(null);
              }}
              items={[
                { value: 'all', label: p.typeAll },
                { value: 'product', label: p.typeProducts },
                { value: 'service', label: p.typeServices },
              ]}
            />
            {categories.length > 0 && (
              <div role="group" aria-label={p.categories} className="flex flex-wrap gap-1.5" data-testid="pos-categories">
                {categories.map((c) => (
                  <button
                    key={c}
                    type="button"
                    aria-pressed={category === c}
                    className={`rounded-md border px-2.5 py-1 text-xs ${category === c ? 'border-primary bg-primary/10 text-primary' : 'border-border hover:bg-muted'}`}
                    onClick={() => setCategory((now) => (now === c ? null : c))}
                  >
                    {c}
                  </button>
                ))}
              </div>
            )}
            {businessRead.status === 'error' ? (
              <LoadError text={loadErrorText(businessRead.error, t.common.connectionLost, p.loadFailed)} onRetry={businessRead.retry} retryLabel={p.reload} />
            ) : shown.length === 0 ? (
              <EmptyState text={search.trim() !== '' ? p.noResults : p.noItems} />
            ) : (
              <div className="grid grid-cols-3 gap-3 xl:grid-cols-4 2xl:grid-cols-5" data-testid="pos-items">
                {shown.map((i) => (
                  <ItemCard key={`${i._type}:${i.id}`} item={i} disabled={selling} onPick={(it) => pick(it)} />
                ))}
              </div>
            )}
          </section>
          <div className="w-full lg:w-96 lg:shrink-0" data-onboarding-id="pos-cart">
            <CartPanel
              cart={cart}
              onStep={(l, step) => changeCart((c) => stepQuantity(c, l.productId, l.variantId, step))}
              onRemove={(l) => changeCart((c) => removeLine(c, l.productId, l.variantId))}
              onClear={() => changeCart(() => [])}
              paymentMethod={paymentMethod}
              onPaymentMethod={setPaymentMethod}
              coupons={{
                offered: couponsRead.status === 'ok' ? couponsRead.data : [],
                offeredFailed: couponsRead.status === 'error',
                retryOffered: couponsRead.retry,
                applied: coupon,
                code,
                error: couponError,
                checking,
              }}
              onCode={setCode}
              onCheckCode={checkCode}
              onToggleCoupon={toggleCoupon}
              subtotal={subtotal}
              discount={discount}
              selling={selling}
              canSell={saleReads.ok}
              waitsFor={saleReads.failure}
              onComplete={complete}
            />
          </div>
        </div>
      )}
      <VariantDialog
        item={variantFor}
        onClose={() => setVariantFor(null)}
        onPick={(item, v) => {
          setVariantFor(null);
          pick(item, v);
        }}
      />
      <ScannerDialog open={scanning} onClose={() => setScanning(false)} onCode={scan} />
      <ReceiptDialog receipt={receipt} onClose={() => setReceipt(null)} />
    </PageBody>
  );
}
