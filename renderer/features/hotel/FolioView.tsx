// A stay's folio: the orders charged to the room, and closing it with cash.
import { ArrowLeft } from 'lucide-react';
import { ActionButton } from '@/components/kit/Button';
import { ReadState } from '@/components/kit/ReadGate';
import type { ApiRead } from '@/lib/api';
import { formatMoney } from '@/lib/dates';
import type { Folio } from '@/features/hotel/hotel';
import { usePageTexts } from '@/lib/pageTexts';
import texts from './texts';

export default function FolioView({
  stayId,
  read,
  closing,
  onBack,
  onClose,
}: {
  stayId: string | null;
  read: ApiRead<Folio, unknown>;
  closing: boolean;
  onBack: () => void;
  onClose: (stayId: string) => void;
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
      ) : (
        <ReadState read={read} failedText={p.folioLoadFailed}>
          {(data) => {
            const folio = data;
            return (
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
                        <span>{`#${o.orderNumber || i + 1}`}</span>
                        <span className="tabular-nums">{formatMoney(o.total, language)}</span>
                      </li>
                    ))}
                  </ul>
                )}
                {folio.folioStatus !== 'settled' && (
                  <div>
                    <ActionButton variant="danger" busy={closing} onClick={() => onClose(stayId)}>
                      {p.closeFolio}
                    </ActionButton>
                  </div>
                )}
              </>
            );
          }}
        </ReadState>
      )}
    </section>
  );
}
