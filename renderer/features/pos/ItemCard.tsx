// One catalogue entry on the till: picture, marks, name, price and stock.
import { Package, Wrench } from '@/lib/frameIcons';
import { isPlaceholderImage, resolveMediaUrl } from '@/lib/api';
import { formatMoney } from '@/lib/dates';
import { usePageTexts } from '@/lib/pageTexts';
import { localName } from '@/lib/serviceText';
import { formatStock, inStock, isSoldOut, lowestVariantPrice, type CatalogItem } from '@/features/pos/pos';
import { posTexts } from './texts';

export default function ItemCard({ item, onPick, disabled = false }: { item: CatalogItem; onPick: (item: CatalogItem) => void; disabled?: boolean }) {
  const { p, language } = usePageTexts(posTexts);
  const picture = item.images.find((i) => !isPlaceholderImage(i));
  const lowest = lowestVariantPrice(item);
  const Icon = item._type === 'service' ? Wrench : Package;
  return (
    <button
      type="button"
      data-item-id={item.id}
      className="card flex min-w-0 flex-col overflow-hidden text-left transition hover:border-primary hover:shadow-md disabled:opacity-60"
      disabled={disabled}
      onClick={() => onPick(item)}
    >
      <div className="relative flex aspect-[4/3] items-center justify-center bg-muted">
        {picture ? (
          <img src={resolveMediaUrl(picture)} alt="" className="h-full w-full object-cover" loading="lazy" />
        ) : (
          <Icon className="h-8 w-8 text-muted-foreground" aria-hidden />
        )}
        <div className="absolute left-1.5 top-1.5 flex flex-wrap gap-1">
          {item._type === 'service' && <span className="rounded bg-blue-600 px-1.5 py-0.5 text-[10px] font-semibold text-white">{p.serviceMark}</span>}
          {item.category && <span className="max-w-[8rem] truncate rounded bg-black/60 px-1.5 py-0.5 text-[10px] text-white">{item.category}</span>}
          {isSoldOut(item) && <span className="rounded bg-red-600 px-1.5 py-0.5 text-[10px] font-semibold text-white" data-mark="sold-out">{p.soldOut}</span>}
        </div>
      </div>
      <div className="flex flex-1 flex-col gap-0.5 p-2.5">
        <span className="line-clamp-2 text-sm font-medium" title={localName(item.name, language)}>
          {localName(item.name, language)}
        </span>
        <span className="mt-auto text-sm font-semibold text-primary tabular-nums" data-testid="item-price">
          {lowest === null ? formatMoney(item.price, language) : p.fromPrice({ amount: formatMoney(lowest, language) })}
        </span>
        {inStock(item) && <span className="text-xs text-muted-foreground">{formatStock(item.stock!, item.unitType, language)}</span>}
      </div>
    </button>
  );
}
