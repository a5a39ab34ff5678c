import { statusText, statusTone, TONE_CLASSES } from '@/lib/status';
import { useTexts } from '@/lib/texts';

/** The status label shared by the order, appointment, reservation and service pages. */
export default function StatusBadge({ status, cancelReason }: { status: string; cancelReason?: unknown }) {
  const { language } = useTexts();
  const tone = statusTone(status);
  return (
    <span
      data-status={status}
      data-tone={tone}
      className={`inline-flex items-center whitespace-nowrap rounded-full border px-2 py-0.5 text-xs font-medium ${TONE_CLASSES[tone]}`}
    >
      {statusText(status, language, cancelReason)}
    </span>
  );
}
