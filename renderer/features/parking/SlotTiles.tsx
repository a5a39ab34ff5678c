// The parking spaces as square tiles coloured by state, with a legend.
import { Accessibility, PlugZap, type LucideIcon } from 'lucide-react';
import { Car } from '@/lib/frameIcons';
import { usePageTexts } from '@/lib/pageTexts';
import { slotKind, type ParkingSlot } from '@/features/parking/parking';
import texts from './texts';

const COLOURS: Record<string, string> = {
  available: 'border-primary/60 bg-primary/10 text-primary',
  occupied: 'border-red-400 bg-red-50 text-red-700 dark:border-red-800 dark:bg-red-950 dark:text-red-300',
  reserved: 'border-amber-400 bg-amber-50 text-amber-800 dark:border-amber-800 dark:bg-amber-950 dark:text-amber-300',
  blocked: 'border-gray-300 bg-gray-100 text-gray-600 dark:border-gray-700 dark:bg-gray-800 dark:text-gray-300',
};
const ICONS: Record<string, LucideIcon> = { disabled: Accessibility, electric: PlugZap, normal: Car };

export default function SlotTiles({ slots }: { slots: ParkingSlot[] }) {
  const { p } = usePageTexts(texts);
  const stateText = (s: unknown) =>
    ({ available: p.stAvailable, occupied: p.stOccupied, reserved: p.stReserved, blocked: p.stBlocked })[String(s)] ?? String(s ?? '');
  return (
    <div className="flex flex-col gap-4">
      <ul className="grid grid-cols-[repeat(auto-fill,minmax(6.5rem,1fr))] gap-3" data-testid="slot-tiles">
        {slots.map((s) => {
          const Icon = ICONS[slotKind(s.type)];
          return (
            <li
              key={s.id}
              data-slot-id={s.id}
              data-status={s.status}
              title={`${s.name} — ${stateText(s.status)}`}
              className={`flex aspect-square flex-col items-center justify-center gap-1.5 rounded-lg border-2 p-2 text-center ${COLOURS[String(s.status)] ?? COLOURS.blocked}`}
            >
              <Icon className="h-6 w-6 shrink-0" aria-hidden />
              <span className="line-clamp-2 break-words text-sm font-semibold">{s.name}</span>
            </li>
          );
        })}
      </ul>
      <div className="flex flex-wrap gap-4 text-xs text-muted-foreground" data-testid="slot-legend">
        {(['available', 'occupied', 'reserved', 'blocked'] as const).map((s) => (
          <span key={s} className="flex items-center gap-1.5">
            <span className={`h-3 w-3 rounded border-2 ${COLOURS[s]}`} />
            {stateText(s)}
          </span>
        ))}
        <span className="flex items-center gap-1.5">
          <Accessibility className="h-3.5 w-3.5" aria-hidden />
          {p.typeDisabled}
        </span>
        <span className="flex items-center gap-1.5">
          <PlugZap className="h-3.5 w-3.5" aria-hidden />
          {p.typeElectric}
        </span>
      </div>
    </div>
  );
}
