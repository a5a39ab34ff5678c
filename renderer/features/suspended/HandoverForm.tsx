// Recording a hand-over from the fund: quantities up to what is available,
// a required note and an optional photo address (web addresses only).
import { useEffect, useRef, useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { apiClient, apiErrorMessage } from '@/lib/api';
import { usePageTexts } from '@/lib/pageTexts';
import { handoverBody, handoverLines, handoverQuantity, NOTE_LIMIT, type Fund, type HandoverLine } from '@/features/suspended/suspended';
import { suspendedTexts } from './texts';

export const SAVED_MS = 2_000;

export default function HandoverForm({
  businessId,
  fund,
  fundPath,
  featureOn,
  onSaved,
}: {
  businessId: string;
  fund: Fund | null;
  fundPath: string;
  featureOn: boolean;
  /** Fetches fund and history again; resolves with the fresh fund. */
  onSaved: () => Promise<Fund | null>;
}) {
  const { p, t } = usePageTexts(suspendedTexts);
  const [lines, setLines] = useState<HandoverLine[]>([]);
  const [note, setNote] = useState('');
  const [photo, setPhoto] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [saved, setSaved] = useState(false);
  const filledFor = useRef<string | null>(null);
  const savedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  // Filled once per business when the fund's items are known; refilled after a save.
  useEffect(() => {
    if (!fund || filledFor.current === businessId) return;
    filledFor.current = businessId;
    setLines(handoverLines(fund));
  }, [fund, businessId]);
  useEffect(() => () => void (savedTimer.current && clearTimeout(savedTimer.current)), []);

  const save = async () => {
    const checked = handoverBody(lines, note, photo);
    if ('problem' in checked) {
      setError(p[checked.problem]);
      return;
    }
    setBusy(true);
    setError(null);
    try {
      await apiClient.post(`${fundPath}/dispense`, checked.body);
      setNote('');
      setPhoto('');
      setLines((list) => list.map((l) => ({ ...l, quantity: 0 })));
      setSaved(true);
      if (savedTimer.current) clearTimeout(savedTimer.current);
      savedTimer.current = setTimeout(() => setSaved(false), SAVED_MS);
      const fresh = await onSaved();
      setLines(handoverLines(fresh));
    } catch (e) {
      setError(apiErrorMessage(e, t.common.actionFailed));
    } finally {
      setBusy(false);
    }
  };

  const filled = lines.some((l) => l.quantity > 0) || note !== '' || photo !== '';
  let body;
  if (!fund || lines.length === 0) body = <p className="text-sm text-muted-foreground">{p.nothingToHand}</p>;
  else
    body = (
      <div className="flex flex-col gap-3">
        <div className="overflow-x-auto">
          <table className="w-full text-sm" data-testid="handover-lines">
            <thead className="text-left text-xs text-muted-foreground">
              <tr>
                <th className="py-1.5 pr-3 font-medium">{p.product}</th>
                <th className="py-1.5 pr-3 font-medium">{p.available}</th>
                <th className="py-1.5 font-medium">{p.handoverQuantity}</th>
              </tr>
            </thead>
            <tbody>
              {lines.map((line, i) => (
                <tr key={line.productId} className="border-t border-border" data-product-id={line.productId}>
                  <td className="py-1.5 pr-3 break-words">{line.productName}</td>
                  <td className="py-1.5 pr-3 tabular-nums">{line.available}</td>
                  <td className="py-1.5">
                    <input
                      type="number"
                      min={0}
                      max={line.available}
                      aria-label={`${p.handoverQuantity}: ${line.productName}`}
                      className="input !h-8 w-24"
                      value={line.quantity === 0 ? '' : line.quantity}
                      onChange={(e) => {
                        const quantity = handoverQuantity(e.target.value, line.available);
                        setLines((list) => list.map((l, j) => (j === i ? { ...l, quantity } : l)));
                      }}
                    />
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
        <div className="flex flex-col gap-1">
          <label htmlFor="handover-note" className="text-sm font-medium">
            {p.note}
          </label>
          <textarea
            id="handover-note"
            className="input !h-auto min-h-16 py-2"
            maxLength={NOTE_LIMIT}
            placeholder={p.notePlaceholder}
            value={note}
            onChange={(e) => setNote(e.target.value.slice(0, NOTE_LIMIT))}
          />
          <span className="self-end text-xs text-muted-foreground tabular-nums">{`${note.length}/${NOTE_LIMIT}`}</span>
        </div>
        <div className="flex flex-col gap-1">
          <label htmlFor="handover-photo" className="text-sm font-medium">
            {p.photo}
          </label>
          <input id="handover-photo" type="url" className="input" placeholder="https://..." value={photo} onChange={(e) => setPhoto(e.target.value)} />
        </div>
        {error && (
          <p role="alert" className="text-sm text-destructive" data-testid="handover-error">
            {error}
          </p>
        )}
        <div className="flex items-center gap-3">
          <ActionButton variant="primary" busy={busy} disabled={!featureOn || !filled} onClick={() => void save()}>
            {p.saveHandover}
          </ActionButton>
          {saved && <span className="text-sm text-green-700 dark:text-green-400" role="status">{p.handoverSaved}</span>}
        </div>
      </div>
    );

  return (
    <section className="rounded-lg border border-border bg-card p-4" data-testid="handover">
      <h2 className="text-sm font-semibold">{p.handoverTitle}</h2>
      <p className="mb-3 text-xs text-muted-foreground">{p.handoverHint}</p>
      {!featureOn && (
        <p className="mb-3 rounded-md border border-amber-300 bg-amber-50 px-3 py-2 text-sm text-amber-800 dark:border-amber-800 dark:bg-amber-950 dark:text-amber-300" data-testid="feature-off-hint">
          {p.featureOffHint}
        </p>
      )}
      {body}
    </section>
  );
}
