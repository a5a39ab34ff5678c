// Recording a hand-over from the fund: whole quantities up to what is
// available, read with the kit's reader, a required note and an optional
// photo address (web addresses only).
import { useEffect, useRef, useState } from 'react';
import { AmountInput } from '@/components/kit/AmountField';
import { ActionButton } from '@/components/kit/Button';
import { useEdit } from '@/components/kit/editStore';
import { useSentField } from '@/components/kit/useDirtyForm';
import { useWrite, wasStored, type ReadyRead } from '@/components/kit/useWrite';
import { apiErrorMessage } from '@/lib/api';
import { usePageTexts } from '@/lib/pageTexts';
import { localName } from '@/lib/serviceText';
import {
  handoverBody,
  handoverLines,
  handoverText,
  NOTE_LIMIT,
  QUANTITY_RULES,
  type Fund,
  type HandoverLine,
} from '@/features/suspended/suspended';
import { suspendedTexts } from './texts';

export const SAVED_MS = 2_000;

interface Handover {
  /** Quantity texts by product. */
  texts: Record<string, string>;
  note: string;
  photo: string;
}
const NO_HANDOVER: Handover = { texts: {}, note: '', photo: '' };
const HANDOVER = { page: 'askida-urun', record: 'teslim' };
const typedHandover = (h: Handover) => Object.values(h.texts).some((text) => text.trim() !== '') || h.note !== '' || h.photo !== '';

export default function HandoverForm({
  fund,
  fundPath,
  featureOn,
  needs,
  onSaved,
}: {
  fund: Fund | null;
  fundPath: string;
  featureOn: boolean;
  /** The reads the form is built from (the fund and the business with its switch). */
  needs: readonly ReadyRead[];
  /** Reads the fund and its history again. */
  onSaved: () => void;
}) {
  const { p, t, language } = usePageTexts(suspendedTexts);
  // The fund is the business's: a branch change keeps the answer, and the fund is read again.
  const write = useWrite({ needs, level: 'business' });
  // Only the typed texts are kept, in the edit store: what is available comes from the fund as read now.
  const edit = useEdit<Handover>(HANDOVER, NO_HANDOVER, { differs: typedHandover, countedByComponent: true });
  const { texts, note, photo } = edit.value;
  const setTexts = (change: (all: Record<string, string>) => Record<string, string>) => edit.set((now) => ({ ...now, texts: change(now.texts) }));
  const setNote = (next: string) => edit.set((now) => ({ ...now, note: next }));
  const setPhoto = (next: string) => edit.set((now) => ({ ...now, photo: next }));
  const lines: HandoverLine[] = handoverLines(fund).map((l) => ({ ...l, text: texts[l.productId] ?? '' }));
  const [error, setError] = useState<string | null>(null);
  const [saved, setSaved] = useState(false);
  const savedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (savedTimer.current && clearTimeout(savedTimer.current)), []);

  const busy = write.isBusy();
  // A hand-over is sent on its own: leaving while it runs waits for it, and what was sent is not taken back.
  const [sendHandover] = useSentField(
    async (body: Record<string, unknown>, sent: Handover) => {
      // The next hand-over typed while this one saved stays.
      const answered = edit.sent(sent);
      const outcome = await write.run({
        work: (kit) => kit.send('post', `${fundPath}/dispense`, body),
        done: () => {
          answered();
          setSaved(true);
          if (savedTimer.current) clearTimeout(savedTimer.current);
          savedTimer.current = setTimeout(() => setSaved(false), SAVED_MS);
          onSaved();
        },
        failed: (e) => setError(apiErrorMessage(e, t.common.actionFailed)),
      });
      if (wasStored(outcome)) answered();
      return outcome;
    },
    'askida-urun-teslim',
    {
      // Counted by the products the fund lists now.
      typed: lines.some((l) => l.text.trim() !== '') || note !== '' || photo !== '',
      send: () => save(),
      revert: edit.drop,
      value: edit.value,
      restore: edit.set,
    },
  );
  const save = (): boolean | Promise<boolean> => {
    const checked = handoverBody(lines, note, photo);
    if ('refused' in checked) {
      setError(null);
      return false;
    }
    if ('problem' in checked) {
      setError(p[checked.problem]);
      return false;
    }
    setError(null);
    return sendHandover(checked.body, { note, photo, texts });
  };

  const any = lines.some((l) => l.text.trim() !== '') || note !== '' || photo !== '';
  const savedNote = saved && (
    <span className="text-sm text-green-700 dark:text-green-400" role="status">
      {p.handoverSaved}
    </span>
  );
  let body;
  // A hand-over of the last items empties the form; its saved note stays.
  if (!fund || lines.length === 0)
    body = (
      <div className="flex flex-col gap-2">
        <p className="text-sm text-muted-foreground">{p.nothingToHand}</p>
        {savedNote}
      </div>
    );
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
              {lines.map((line) => (
                <tr key={line.productId} className="border-t border-border align-top" data-product-id={line.productId}>
                  <td className="py-1.5 pr-3 break-words">{localName(line.productName, language)}</td>
                  <td className="py-1.5 pr-3 tabular-nums">{line.available}</td>
                  <td className="py-1.5">
                    <AmountInput
                      aria-label={`${p.handoverQuantity}: ${localName(line.productName, language)}`}
                      className="!h-8 w-24"
                      inputMode="numeric"
                      rules={QUANTITY_RULES}
                      value={line.text}
                      onChange={(text) => setTexts((all) => ({ ...all, [line.productId]: handoverText(text, line.available) }))}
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
          <ActionButton variant="primary" busy={busy} disabled={!featureOn || !any || busy || !write.ready} onClick={save}>
            {p.saveHandover}
          </ActionButton>
          {savedNote}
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
