// A stay's folio: the orders charged to the room, and closing it with cash.
import { ArrowLeft } from 'lucide-react';
import { ActionButton } from '@/components/kit/Button';
import { LoadingPlaceholder, RetryButton } from '@/components/kit/PageFrame';
import { formatMoney } from '@/lib/dates';
import type { Folio } from '@/features/hotel/hotel';
import { usePageTexts } from '@/lib/pageTexts';
import texts from './texts';

export default function FolioView({
  stayId,
  folio,
  loading,
  failed,
  closing,
  onBack,
  onRetry,
  onClose,
}: {
  stayId: string | null;
  folio: Folio | null;
  loading: boolean;
  /** The folio's read failed: the bar above says why, here only the retry. */
  failed: boolean;
  onRetry: () => void;
  closing: boolean;
  onBack: () => void;
  onClose: () => void;
}) {
  const { p, language } = usePageTexts(texts);
  return (
    <section className="card flex flex-col gap-3 p-4" data-testid="folio-view">
      <div>
        <button type="button" className="btn-ghost !h-8 !px-2" onClick={onBack}>
          <ArrowLeft className="h-4 w-4" aria-hidden />
          {p.back}
        </button>
      </div>
      {!stayId ? (
        <p className="text-sm text-muted-foreground">{p.pickStay}</p>
      ) : failed && !closing ? (
        <div>
          <RetryButton onRetry={onRetry} testId="folio-retry" />
        </div>
      ) : loading || closing || !folio ? (
        <LoadingPlaceholder compact />
      ) : (
        <>
          <h2 className="text-lg font-semibold">{p.folio}</h2>
          <dl className="grid grid-cols-[auto_1fr] gap-x-3 gap-y-1 text-sm">
            <dt className="text-muted-foreground">{p.folioGuest}</dt>
            <dd data-testid="folio-guest" className="break-words">{folio.guestName}</dd>
            <dt className="text-muted-foreground">{p.folioTotal}</dt>
            <dd data-testid="folio-total" className="font-medium">{formatMoney(folio.total, language)}</dd>
            <dt className="text-muted-foreground">{p.folioOrders}</dt>
            <dd data-testid="folio-count">{folio.orders.length}</dd>
          </dl>
          {folio.orders.length > 0 && (
            <ul className="divide-y divide-border rounded-md border border-border text-sm" data-testid="folio-orders">
              {folio.orders.map((o, i) => (
                <li key={i} className="flex justify-between px-3 py-2">
                  <span>{`#${o.orderNumber ?? i + 1}`}</span>
                  <span className="tabular-nums">{formatMoney(o.total, language)}</span>
                </li>
              ))}
            </ul>
          )}
          {folio.folioStatus !== 'settled' && (
            <div>
              <ActionButton variant="danger" onClick={onClose}>
                {p.closeFolio}
              </ActionButton>
            </div>
          )}
        </>
      )}
    </section>
  );
}
