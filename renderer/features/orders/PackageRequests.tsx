// The orders page's "package-requests" tab: customers' requests for service
// packages, with every answer the business can give. What is typed for a
// request (and a file uploaded for it) stays with that request.
import { Package, RefreshCw } from '@/lib/frameIcons';
import { MessageCircle, Upload } from '@/lib/pageIcons';
import { useEffect, useState, type FormEvent } from 'react';
import { AmountInput } from '@/components/kit/AmountField';
import { ActionButton } from '@/components/kit/Button';
import { CountBadge } from '@/components/kit/Filters';
import { ReadState } from '@/components/kit/ReadGate';
import TimeField from '@/components/kit/TimeField';
import { useEditMap, useEditSaver } from '@/components/kit/editStore';
import { useWrite, type SaveAnswer } from '@/components/kit/useWrite';
import WindowedGrid from '@/components/kit/WindowedGrid';
import { amountText, storedNumber } from '@/lib/amount';
import { isPlaceholderImage, resolveMediaUrl, toastApiError, useApi } from '@/lib/api';
import { formatDateTime, formatMoney } from '@/lib/dates';
import { openRecord } from '@/lib/door';
import {
  bookingActions, BookingsAnswer, isRemoteLike, placeOf, quoteAmount, snapshotOf, splitDeliveryLinks, type Booking,
} from '@/lib/packages';
import { packageTexts, type PackageTexts } from '@/lib/packageTexts';
import { usePageTexts } from '@/lib/pageTexts';
import { countText } from '@/lib/plural';
import { onRealtimeEvent } from '@/lib/realtime';
import { localName } from '@/lib/serviceText';
import { useStore } from '@/lib/store';

type Filter = 'pending' | 'all';
type Panel = 'reject' | 'inspection' | 'quote' | 'deliver';

const STATUS_KEYS: Record<string, keyof PackageTexts> = {
  pending: 'statusPending',
  confirmed: 'statusConfirmed',
  rejected: 'statusRejected',
  cancelled: 'statusCancelled',
  completed: 'statusCompleted',
};
const STATUS_TONES: Record<string, string> = {
  pending: 'bg-amber-100 text-amber-800 dark:bg-amber-950 dark:text-amber-300',
  confirmed: 'bg-blue-100 text-blue-800 dark:bg-blue-950 dark:text-blue-300',
  completed: 'bg-emerald-100 text-emerald-800 dark:bg-emerald-950 dark:text-emerald-300',
};
const QUOTE_KEYS: Record<string, keyof PackageTexts> = {
  inspection_requested: 'quoteInspection',
  quoted: 'quoteQuoted',
  accepted: 'quoteAccepted',
  rejected: 'quoteRejected',
};

const requestKey = (b: Booking) => b.id;

interface Fields {
  reason: string;
  date: string;
  time: string;
  inspectionNote: string;
  quoteNote: string;
  amount: string;
  links: string;
  deliveryNote: string;
}
const EMPTY: Fields = { reason: '', date: '', time: '', inspectionNote: '', quoteNote: '', amount: '', links: '', deliveryNote: '' };

/** What a request's panels start from: a new quote at the one given before, in the field's own notation. */
function initialOf(b: Booking): Fields {
  const quoted = storedNumber(b.quotedPrice);
  return quoted === null ? EMPTY : { ...EMPTY, amount: amountText(quoted) };
}

const withLink = (links: string, url: string) => (links.trim() ? `${links.replace(/\s+$/, '')}\n${url}` : url);

export default function PackageRequests() {
  const { p, language } = usePageTexts(packageTexts);
  const businessId = useStore((s) => s.businessId);
  const [filter, setFilter] = useState<Filter>('pending');
  const [panel, setPanel] = useState<{ id: string; kind: Panel } | null>(null);
  // Drafts by request in the edit store: an answer for one request never fills another's panel, and a
  // filter or a row scrolled away takes nothing with it.
  const drafts = useEditMap<Fields>('siparisler');
  const [linkError, setLinkError] = useState<string | null>(null);
  const [inspectionMissing, setInspectionMissing] = useState(false);

  const q = businessId ? encodeURIComponent(businessId) : '';
  const pendingKey = businessId ? `/api/vendor/business-service-bookings?businessId=${q}&status=pending` : null;
  const allKey = businessId ? `/api/vendor/business-service-bookings?businessId=${q}` : null;
  const pendingRead = useApi(pendingKey, { schema: BookingsAnswer });
  const allRead = useApi(filter === 'all' ? allKey : null, { schema: BookingsAnswer });
  const read = filter === 'pending' ? pendingRead : allRead;
  // Each request's buttons are busy until that request's own answer.
  const write = useWrite({ needs: [read], level: 'business' });

  const reread = () => {
    void pendingRead.mutate();
    if (filter === 'all') void allRead.mutate();
  };

  useEffect(() => onRealtimeEvent('new-business-service-booking', () => reread()));

  const pendingCount = pendingRead.status === 'ok' ? pendingRead.data.length : undefined;

  const fieldsOf = (b: Booking) => drafts.get(b.id, initialOf(b));
  const setDraft = (b: Booking, change: (f: Fields) => Fields) => drafts.set(b.id, initialOf(b), change);
  const openPanel = (b: Booking, kind: Panel) => {
    setLinkError(null);
    setInspectionMissing(false);
    setPanel(panel?.id === b.id && panel.kind === kind ? null : { id: b.id, kind });
  };
  /** Closes the request's panel (when it is the open one). */
  const close = (id: string) => {
    setPanel((now) => (now?.id === id ? null : now));
    setLinkError(null);
    setInspectionMissing(false);
  };
  /** Gives up what was typed for the request. */
  const finish = (id: string) => {
    close(id);
    drafts.drop(id);
  };

  const act = async (b: Booking, body: Record<string, unknown>): Promise<SaveAnswer> => {
    // The fields go out together: what was typed while they were sent stays, with its panel open.
    const outcome = await drafts.send(
      b.id,
      fieldsOf(b),
      () =>
        write.run({
          row: b.id,
          work: (kit) => kit.send('patch', `/api/business-service-bookings/${encodeURIComponent(b.id)}`, body),
          done: reread,
          failed: (err) => toastApiError(err, p.saveFailed),
        }),
      true,
    );
    if (typeof outcome === 'object' && outcome.status === 'done' && !drafts.typed(b.id)) close(b.id);
    return outcome;
  };

  const planInspection = (b: Booking): Promise<SaveAnswer> | false => {
    const f = fieldsOf(b);
    if (f.date === '' || f.time === '') {
      setInspectionMissing(true);
      return false;
    }
    setInspectionMissing(false);
    return act(b, { action: 'schedule_inspection', inspectionDate: f.date, inspectionTime: f.time, quoteNote: f.inspectionNote });
  };

  const deliver = (b: Booking): Promise<SaveAnswer> | false => {
    const f = fieldsOf(b);
    const { links, refused } = splitDeliveryLinks(f.links);
    if (refused.length > 0) {
      setLinkError(p.badLinks({ links: refused.join(', ') }));
      return false;
    }
    setLinkError(null);
    return act(b, { action: 'deliver', deliverableUrls: links, deliveryNote: f.deliveryNote });
  };

  const quote = (b: Booking): Promise<SaveAnswer> | false => {
    const f = fieldsOf(b);
    const quotedPrice = quoteAmount(f.amount);
    return quotedPrice === null ? false : act(b, { action: 'submit_quote', quotedPrice, quoteNote: f.quoteNote });
  };
  /** What the panel's own button sends. */
  const submitPanel = (b: Booking, kind: Panel): Promise<SaveAnswer> | false => {
    if (kind === 'reject') return act(b, { action: 'reject', rejectReason: fieldsOf(b).reason });
    if (kind === 'inspection') return planInspection(b);
    if (kind === 'quote') return quote(b);
    return deliver(b);
  };
  // The question's "Kaydet" sends the open panel as its button would; a closed panel's fields name no action.
  useEditSaver('siparisler', (record) => {
    const b = panel?.id === record && read.status === 'ok' ? read.data.find((x) => x.id === record) : undefined;
    return b && panel ? submitPanel(b, panel.kind) : undefined;
  });

  const upload = (b: Booking, file: File | undefined) => {
    if (!file) return;
    const run = () =>
      write.run({
        row: b.id,
        work: async (kit) => {
          const data = new FormData();
          data.append('file', file);
          const answer = await kit.send<{ url?: unknown }>('post', `/api/business-service-bookings/${encodeURIComponent(b.id)}/upload`, data);
          // The service may answer with its own relative "/uploads/…" address; the customer needs a full one.
          const url = typeof answer?.url === 'string' ? resolveMediaUrl(answer.url) : '';
          if (!url) throw new Error('no url');
          return url;
        },
        // Into the links of the request the file was chosen for, whichever panel is open now.
        done: (url) => setDraft(b, (f) => ({ ...f, links: withLink(f.links, url) })),
        failed: () => toastApiError(null, p.saveFailed),
      });
    // The delivery's fields wait for the file: delivered from the question meanwhile, they would go without it.
    void drafts.waitFor(b.id, fieldsOf(b), run);
  };

  // The request's conversation, in this business's inbox.
  const openConversation = (id: string) => void openRecord({ page: 'mesajlar', record: id });

  const submitWith = (work: () => void) => (e: FormEvent) => {
    e.preventDefault();
    work();
  };

  const filterButton = (value: Filter, label: string, badge?: number) => (
    <button
      type="button"
      aria-pressed={filter === value}
      className={`inline-flex items-center gap-1.5 rounded-full border px-3 py-1 text-sm ${
        filter === value ? 'border-primary bg-primary text-primary-foreground' : 'border-border bg-card hover:bg-muted'
      }`}
      onClick={() => {
        setFilter(value);
        setPanel(null);
        setLinkError(null);
      }}
    >
      {label}
      {badge !== undefined && <CountBadge count={badge} hideZero tone="alert" />}
    </button>
  );

  return (
    <section className="flex flex-col gap-3" data-testid="package-request-list">
      <div className="flex flex-wrap items-center gap-2">
        {filterButton('pending', p.filterPending, pendingCount)}
        {filterButton('all', p.filterAll)}
        <ActionButton small icon={RefreshCw} busy={read.isValidating} onClick={reread} className="ml-auto">
          {p.refresh}
        </ActionButton>
      </div>
      <ReadState read={read} loadingText={p.loading} emptyText={p.noRequests} >
        {(list) => {
          return (
            <>
              <WindowedGrid
                items={list}
                itemKey={requestKey}
                estimateRowHeight={180}
                rowGap={12}
                rowClassName=""
                renderItem={(b) => {
                  const snap = snapshotOf(b);
                  const image = typeof snap.image === 'string' && !isPlaceholderImage(snap.image) ? resolveMediaUrl(snap.image) : '';
                  const remote = isRemoteLike(b.fulfillmentMode);
                  const place = remote ? p.remote : placeOf(b);
                  const quoted = b.quotedPrice !== null;
                  const actions = bookingActions(b);
                  const open = panel?.id === b.id ? panel.kind : null;
                  const fields = fieldsOf(b);
                  const set = (patch: Partial<Fields>) => setDraft(b, (f) => ({ ...f, ...patch }));
                  const busy = write.isBusy(b.id);
                  const revisionLimit = snap.revisionCount ?? 0;
                  const statusKey = STATUS_KEYS[b.status];
                  return (
                    <div className="card flex flex-col gap-3 p-4" data-testid="package-request" data-request-id={b.id}>
                      <div className="flex gap-3">
                        <div className="flex h-14 w-14 shrink-0 items-center justify-center overflow-hidden rounded-md bg-muted">
                          {image ? <img src={image} alt="" className="h-full w-full object-cover" /> : <Package className="h-6 w-6 text-muted-foreground" aria-hidden />}
                        </div>
                        <div className="min-w-0 flex-1">
                          <div className="flex flex-wrap items-center gap-2">
                            <h3 className="min-w-0 break-words text-sm font-semibold">{localName(snap.title, language)}</h3>
                            <span className={`rounded-full px-2 py-0.5 text-xs font-medium ${STATUS_TONES[b.status] ?? 'bg-muted text-muted-foreground'}`} data-status={b.status}>
                              {statusKey ? (p[statusKey] as string) : b.status}
                            </span>
                          </div>
                          <p className="text-xs text-muted-foreground">
                            {[b.customerName || p.customer, place].filter(Boolean).join(' · ')}
                          </p>
                          <p className="text-sm font-semibold tabular-nums">
                            {quoted ? `${formatMoney(b.quotedPrice, language)} ${p.quoteSuffix}` : formatMoney(snap.fixedPrice, language)}
                          </p>
                          <p className="text-xs">
                            {p[QUOTE_KEYS[b.quoteStatus] ?? 'quoteWaiting'] as string}
                            {b.inspectionDate ? ` · ${p.inspection}${b.inspectionDate} ${b.inspectionTime}` : ''}
                          </p>
                          {b.status === 'confirmed' && remote && (
                            <p className="text-xs">
                              {b.deliveryStatus === 'awaiting_payment'
                                ? p.awaitingPayment
                                : b.deliveryStatus === 'delivered'
                                  ? p.delivered
                                  : b.deliveryStatus === 'in_progress' || b.deliveryStatus === 'revision_requested'
                                    ? p.inProgress
                                    : ''}
                              {revisionLimit > 0 ? ` · ${p.revision} ${b.revisionsUsed ?? 0}/${revisionLimit}` : ''}
                            </p>
                          )}
                          {b.brief && (
                            <p className="whitespace-pre-wrap break-words text-xs" data-testid="request-brief">
                              <span className="font-medium">{p.brief}: </span>
                              {b.brief}
                            </p>
                          )}
                          {b.quoteNote && (
                            <p className="whitespace-pre-wrap break-words text-xs" data-testid="request-quote-note">
                              {p.quoteNote}
                              {b.quoteNote}
                            </p>
                          )}
                          <p className="text-[11px] text-muted-foreground">{formatDateTime(b.createdAt, 'dd MMM HH:mm', language)}</p>
                        </div>
                        {b.conversationId && (
                          <button type="button" className="btn-ghost !h-8 self-start !text-xs" onClick={() => openConversation(b.conversationId)}>
                            <MessageCircle className="h-4 w-4" aria-hidden />
                            {p.message}
                          </button>
                        )}
                      </div>
                      {(actions.pending || actions.deliver || actions.complete) && (
                        <div className="flex flex-wrap gap-2 border-t border-border pt-3">
                          {actions.pending && (
                            <>
                              <ActionButton small variant="primary" busy={busy} onClick={() => void act(b, { action: 'confirm' })}>
                                {p.accept}
                              </ActionButton>
                              <button type="button" className="btn-danger !h-8 !px-2.5 !text-xs" onClick={() => openPanel(b, 'reject')}>
                                {p.reject}
                              </button>
                              <button type="button" className="btn-secondary !h-8 !px-2.5 !text-xs" onClick={() => openPanel(b, 'inspection')}>
                                {p.planInspection}
                              </button>
                              <button type="button" className="btn-secondary !h-8 !px-2.5 !text-xs" onClick={() => openPanel(b, 'quote')}>
                                {p.makeQuote}
                              </button>
                            </>
                          )}
                          {actions.deliver && (
                            <button type="button" className="btn-primary !h-8 !px-2.5 !text-xs" onClick={() => openPanel(b, 'deliver')}>
                              {p.deliver}
                            </button>
                          )}
                          {actions.complete && (
                            <ActionButton small variant="primary" busy={busy} onClick={() => void act(b, { action: 'complete' })}>
                              {p.markCompleted}
                            </ActionButton>
                          )}
                        </div>
                      )}
                      {/* Locked while the request's answer is awaited: the answer closes the panel and drops what it holds. */}
                      {open === 'reject' && (
                        <form data-testid="reject-panel" onSubmit={submitWith(() => void submitPanel(b, 'reject'))}>
                          <fieldset disabled={busy} className="flex flex-wrap gap-2 min-w-0">
                            <input className="input min-w-48 flex-1" placeholder={p.rejectReason} aria-label={p.rejectReason} value={fields.reason} onChange={(e) => set({ reason: e.target.value })} />
                            <ActionButton type="submit" small variant="danger" busy={busy}>
                              {p.reject}
                            </ActionButton>
                          </fieldset>
                        </form>
                      )}
                      {open === 'inspection' && (
                        <form data-testid="inspection-panel" onSubmit={submitWith(() => void planInspection(b))}>
                          <fieldset disabled={busy} className="flex flex-col gap-2 min-w-0">
                            <div className="flex flex-wrap gap-2">
                              <input type="date" className="input w-44" aria-label={p.inspectionDate} value={fields.date} onChange={(e) => set({ date: e.target.value })} />
                              <TimeField aria-label={p.inspectionTime} value={fields.time} onChange={(time) => set({ time })} />
                            </div>
                            <textarea className="input !h-auto min-h-16 py-2" placeholder={p.inspectionNote} aria-label={p.inspectionNote} value={fields.inspectionNote} onChange={(e) => set({ inspectionNote: e.target.value })} />
                            {inspectionMissing && (fields.date === '' || fields.time === '') && (
                              <p role="alert" className="text-xs text-destructive">
                                {p.inspectionMissing}
                              </p>
                            )}
                            <ActionButton type="submit" small variant="primary" className="self-start" busy={busy}>
                              {p.saveInspection}
                            </ActionButton>
                          </fieldset>
                        </form>
                      )}
                      {open === 'quote' && (
                        <form
                          data-testid="quote-panel"
                          onSubmit={submitWith(() => void quote(b))}
                        >
                          <fieldset disabled={busy} className="flex flex-col gap-2 min-w-0">
                            <AmountInput className="w-44" placeholder={p.quoteAmount} aria-label={p.quoteAmount} value={fields.amount} onChange={(amount) => set({ amount })} />
                            <textarea className="input !h-auto min-h-16 py-2" placeholder={p.quoteScope} aria-label={p.quoteScope} value={fields.quoteNote} onChange={(e) => set({ quoteNote: e.target.value })} />
                            <ActionButton type="submit" small variant="primary" className="self-start" busy={busy} disabled={quoteAmount(fields.amount) === null}>
                              {p.saveQuote}
                            </ActionButton>
                          </fieldset>
                        </form>
                      )}
                      {open === 'deliver' && (
                        <div className="flex flex-col gap-2" data-testid="deliver-panel">
                          <textarea className="input !h-auto min-h-20 py-2" placeholder={p.deliveryLinks} aria-label={p.deliveryLinks} value={fields.links} onChange={(e) => set({ links: e.target.value })} />
                          <input className="input" placeholder={p.deliveryNote} aria-label={p.deliveryNote} value={fields.deliveryNote} onChange={(e) => set({ deliveryNote: e.target.value })} />
                          {linkError && (
                            <p role="alert" className="text-xs text-destructive [overflow-wrap:anywhere]">
                              {linkError}
                            </p>
                          )}
                          <div className="flex flex-wrap gap-2">
                            <label className={`btn-secondary !h-8 !px-2.5 !text-xs cursor-pointer ${busy ? 'pointer-events-none opacity-60' : ''}`}>
                              <Upload className="h-3.5 w-3.5" aria-hidden />
                              {p.uploadFile}
                              <input
                                type="file"
                                className="sr-only"
                                data-testid="deliverable-file"
                                onChange={(e) => {
                                  const file = e.target.files?.[0];
                                  e.target.value = '';
                                  upload(b, file);
                                }}
                              />
                            </label>
                            <ActionButton small variant="primary" busy={busy} onClick={() => void deliver(b)}>
                              {p.deliver}
                            </ActionButton>
                            <button type="button" className="btn-secondary !h-8 !px-2.5 !text-xs" onClick={() => finish(b.id)}>
                              {p.giveUp}
                            </button>
                          </div>
                        </div>
                      )}
                    </div>
                  );
                }}
              />
              <p className="text-center text-xs text-muted-foreground" data-testid="request-count">
                {countText(language, list.length, { one: p.requestCountOne, other: p.requestCount })}
              </p>
            </>
          );
        }}
      </ReadState>
    </section>
  );
}
