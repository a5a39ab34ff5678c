// The rooms as occupied or vacant, and the housekeeping board (kept in page
// state only: it starts over when the page is reloaded).
import { Sparkles } from 'lucide-react';
import { BedDouble } from '@/lib/frameIcons';
import { EmptyState } from '@/components/kit/PageFrame';
import { nextCleaning, type CleaningState, type Room } from '@/features/hotel/hotel';
import { usePageTexts } from '@/lib/pageTexts';
import { localName } from '@/lib/serviceText';
import texts from './texts';

export function RoomsOverview({ rooms, occupied }: { rooms: Room[]; occupied: Set<string> }) {
  const { p, language } = usePageTexts(texts);
  if (rooms.length === 0) {
    return (
      <EmptyState text={p.noRooms}>
        <p className="text-xs">{p.noRoomsHint}</p>
      </EmptyState>
    );
  }
  return (
    <ul className="grid grid-cols-2 gap-3 sm:grid-cols-3 lg:grid-cols-4 xl:grid-cols-6" data-testid="rooms-overview">
      {rooms.map((r) => {
        const full = occupied.has(r.id);
        return (
          <li
            key={r.id}
            data-room-id={r.id}
            data-occupied={full}
            className={`flex flex-col gap-1 rounded-lg border p-3 ${
              full
                ? 'border-blue-300 bg-blue-50 text-blue-800 dark:border-blue-800 dark:bg-blue-950 dark:text-blue-200'
                : 'border-green-300 bg-green-50 text-green-800 dark:border-green-800 dark:bg-green-950 dark:text-green-200'
            }`}
          >
            <BedDouble className="h-5 w-5" aria-hidden />
            <span className="break-words text-sm font-medium">{localName(r.name, language)}</span>
            <span className="text-xs font-semibold">{full ? p.occupied : p.vacant}</span>
          </li>
        );
      })}
    </ul>
  );
}

const CLEANING_CLASSES: Record<CleaningState, string> = {
  needs: 'border-amber-300 bg-amber-50 text-amber-800 dark:border-amber-800 dark:bg-amber-950 dark:text-amber-200',
  in_progress: 'border-sky-300 bg-sky-50 text-sky-800 dark:border-sky-800 dark:bg-sky-950 dark:text-sky-200',
  ready: 'border-green-300 bg-green-50 text-green-800 dark:border-green-800 dark:bg-green-950 dark:text-green-200',
};

export function HousekeepingBoard({
  rooms,
  states,
  onChange,
}: {
  rooms: Room[];
  states: Record<string, CleaningState>;
  onChange: (next: Record<string, CleaningState>) => void;
}) {
  const { p, language } = usePageTexts(texts);
  if (rooms.length === 0) return <EmptyState text={p.noHousekeepingRooms} />;
  const labels: Record<CleaningState, string> = { needs: p.cleaningNeeds, in_progress: p.cleaningInProgress, ready: p.cleaningReady };
  return (
    <ul className="grid grid-cols-2 gap-3 sm:grid-cols-3 lg:grid-cols-4 xl:grid-cols-6" data-testid="housekeeping">
      {rooms.map((r) => {
        const state = states[r.id] ?? 'needs';
        return (
          <li key={r.id}>
            <button
              type="button"
              data-room-id={r.id}
              data-cleaning={state}
              className={`flex w-full flex-col items-start gap-1 rounded-lg border p-3 text-left ${CLEANING_CLASSES[state]}`}
              onClick={() => onChange({ ...states, [r.id]: nextCleaning(state) })}
            >
              <Sparkles className="h-5 w-5" aria-hidden />
              <span className="break-words text-sm font-medium">{localName(r.name, language)}</span>
              <span className="text-xs font-semibold">{labels[state]}</span>
            </button>
          </li>
        );
      })}
    </ul>
  );
}
