// A service request's status in the page's own words, coloured like the
// other status labels of the panel.
import { statusTone, TONE_CLASSES } from '@/lib/status';
import { usePageTexts } from '@/lib/pageTexts';
import texts from './texts';

const KEYS = {
  pending: 'statusPending',
  confirmed: 'statusConfirmed',
  'in-progress': 'statusInProgress',
  'waiting-parts': 'statusWaitingParts',
  ready: 'statusReady',
  completed: 'statusCompleted',
  cancelled: 'statusCancelled',
} as const;

export function useStatusText() {
  const { p } = usePageTexts(texts);
  return (status: string) => (status in KEYS ? p[KEYS[status as keyof typeof KEYS]] : status);
}

export default function ServiceStatus({ status }: { status: string }) {
  const text = useStatusText();
  return (
    <span
      data-status={status}
      className={`inline-flex items-center whitespace-nowrap rounded-full border px-2 py-0.5 text-xs font-medium ${TONE_CLASSES[statusTone(status)]}`}
    >
      {text(status)}
    </span>
  );
}
