// One room of the catalogue: cover photo, status, bed, name, capacity, area, price.
import { BedDouble } from '@/lib/frameIcons';
import { Pencil, Trash2 } from '@/lib/pageIcons';
import { useState } from 'react';
import { resolveMediaUrl } from '@/lib/api';
import { formatMoney } from '@/lib/dates';
import { usePageTexts } from '@/lib/pageTexts';
import { localName } from '@/lib/serviceText';
import { usableImages, type Room } from '@/features/rooms/rooms';
import texts from './texts';

const STATUS_CLASSES: Record<string, string> = {
  available: 'bg-green-100 text-green-800 dark:bg-green-950 dark:text-green-300',
  maintenance: 'bg-amber-100 text-amber-800 dark:bg-amber-950 dark:text-amber-300',
  inactive: 'bg-gray-200 text-gray-700 dark:bg-gray-800 dark:text-gray-300',
};

export default function RoomCard({ room, busy, onEdit, onDelete }: { room: Room; busy: boolean; onEdit: () => void; onDelete: () => void }) {
  const { p, language } = usePageTexts(texts);
  const [broken, setBroken] = useState(false);
  const cover = usableImages(room)[0];
  const text = (key: string) => (p as unknown as Record<string, string>)[key];
  return (
    <article className="card flex flex-col overflow-hidden" data-room-card={room.id}>
      <div className="flex h-32 items-center justify-center bg-muted">
        {cover ? (
          !broken && <img src={resolveMediaUrl(cover)} alt="" className="h-full w-full object-cover" onError={() => setBroken(true)} />
        ) : (
          <BedDouble className="h-10 w-10 text-muted-foreground" aria-hidden />
        )}
      </div>
      <div className="flex flex-1 flex-col gap-1.5 p-4">
        <div className="flex flex-wrap items-center gap-1.5 text-xs">
          <span className={`rounded-full px-2 py-0.5 font-medium ${STATUS_CLASSES[room.status] ?? STATUS_CLASSES.inactive}`}>
            {text(`status_${room.status}`) ?? room.status}
          </span>
          {room.bedType && <span className="text-muted-foreground">{text(`bed_${room.bedType}`) ?? room.bedType}</span>}
        </div>
        <h3 className="break-words font-semibold">{localName(room.name, language)}</h3>
        {room.description && <p className="line-clamp-2 text-sm text-muted-foreground">{room.description}</p>}
        <p className="text-xs text-muted-foreground">
          {[room.capacity > 0 ? p.persons(room.capacity) : null, room.areaM2 !== null ? `${room.areaM2} m²` : null].filter(Boolean).join(' · ')}
        </p>
        <p className="mt-auto text-sm font-medium">{`${formatMoney(room.pricePerUnit, language)} ${p.perNight}`}</p>
        <div className="flex gap-2">
          <button type="button" className="btn-secondary !h-8 !text-xs" disabled={busy} onClick={onEdit}>
            <Pencil className="h-3.5 w-3.5" aria-hidden />
            {p.edit}
          </button>
          <button type="button" className="btn-ghost !h-8 !text-xs text-destructive" disabled={busy} onClick={onDelete}>
            <Trash2 className="h-3.5 w-3.5" aria-hidden />
            {p.remove}
          </button>
        </div>
      </div>
    </article>
  );
}
