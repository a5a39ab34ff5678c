// The till's two dialogs: choosing a variant, and the receipt of a sale.
import ModalDialog from '@/components/ModalDialog';
import { formatMoney } from '@/lib/dates';
import { usePageTexts } from '@/lib/pageTexts';
import { hasServiceText, localName } from '@/lib/serviceText';
import type { CatalogItem, Receipt, Variant } from '@/features/pos/pos';
import { posTexts } from './texts';

export function VariantDialog({ item, onPick, onClose }: { item: CatalogItem | null; onPick: (item: CatalogItem, v: Variant) => void; onClose: () => void }) {
  const { p, language } = usePageTexts(posTexts);
  return (
    <ModalDialog open={item !== null} onClose={onClose} testId="variant-dialog">
      {item && (
        <div className="flex flex-col gap-3">
          <h2 className="text-lg font-semibold">{p.variantTitle({ name: localName(item.name, language) })}</h2>
          <div className="grid grid-cols-2 gap-2">
            {item.variants.map((v) => (
              <button key={v.id} type="button" className="card flex flex-col items-start gap-0.5 p-3 text-left hover:border-primary" onClick={() => onPick(item, v)}>
                <span className="text-sm font-medium">{localName(v.name, language)}</span>
                <span className="text-sm text-primary tabular-nums">{formatMoney(v.price, language)}</span>
              </button>
            ))}
          </div>
        </div>
      )}
    </ModalDialog>
  );
}

function Row({ label, value, strong = false }: { label: string; value: string; strong?: boolean }) {
  return (
    <div className={`flex justify-between gap-3 ${strong ? 'text-base font-semibold' : 'text-sm'}`}>
      <span>{label}</span>
      <span className="tabular-nums">{value}</span>
    </div>
  );
}

export function ReceiptDialog({ receipt, onClose }: { receipt: Receipt | null; onClose: () => void }) {
  const { p, language } = usePageTexts(posTexts);
  const money = (n: number) => formatMoney(n, language);
  return (
    <ModalDialog open={receipt !== null} onClose={onClose} testId="receipt-dialog">
      {receipt && (
        <div className="flex flex-col gap-3">
          <h2 className="text-lg font-semibold">{p.receiptTitle}</h2>
          <Row label={p.orderNo} value={receipt.orderNumber} />
          <ul className="flex flex-col gap-1 border-y border-border py-2" data-testid="receipt-items">
            {receipt.items.map((i, n) => (
              <li key={n} className="flex justify-between gap-3 text-sm">
                <span className="min-w-0 break-words">{`${localName(i.productName, language)}${hasServiceText(i.variantName) ? ` (${localName(i.variantName, language)})` : ''} x${i.quantity}`}</span>
                <span className="shrink-0 tabular-nums">{money(i.lineTotal)}</span>
              </li>
            ))}
          </ul>
          {receipt.subtotal !== null && receipt.discount > 0 && (
            <>
              <Row label={p.subtotal} value={money(receipt.subtotal)} />
              <Row label={receipt.couponCode ? `${p.discount} (${receipt.couponCode})` : p.discount} value={`-${money(receipt.discount)}`} />
            </>
          )}
          <Row label={p.total} value={money(receipt.total)} strong />
          <Row label={p.payment} value={receipt.paymentMethod === 'cash' ? p.cash : p.card} />
          <button type="button" className="btn-primary mt-1" onClick={onClose}>
            {p.newSale}
          </button>
        </div>
      )}
    </ModalDialog>
  );
}
