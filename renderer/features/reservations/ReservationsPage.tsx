// The reservations page: the business's bookings filtered by status and
// time, confirmed, rejected with an optional reason or cancelled. Each
// reservation's buttons wait for its own answer, and an answer closes only
// the question asked about its own reservation.
import { useState } from 'react';
import { FilterChips } from '@/components/kit/Filters';
import { FormDialog, TextAreaField } from '@/components/kit/Fields';
import { useDialogEdit } from '@/components/kit/dialogEdit';
import { EmptyState, LoadError, LoadingPlaceholder, NoBusiness, PageBody, ResultNotice } from '@/components/kit/PageFrame';
import { useWrite, type SaveAnswer } from '@/components/kit/useWrite';
import { loadErrorText, useApi } from '@/lib/api';
import { usePageTexts } from '@/lib/pageTexts';
import { ReservationsAnswer, type Reservation } from '@/features/reservations/answer';
import { parseAnswer } from '@/lib/schemas';
import {
  changeBody,
  changeFailure,
  reservationsOpen,
  reservationsPath,
  type ChangeResult,
  type ReservationAction,
  type StatusFilter,
  type WhenFilter,
} from '@/features/reservations/reservations';
import { useStore } from '@/lib/store';
import WindowedGrid, { type ColumnRule } from '@/components/kit/WindowedGrid';
import ReservationCard from './ReservationCard';
import texts from './texts';

const REASON_MAX = 500;
// The list's columns follow the same breakpoints as its md:/xl: classes.
const RESERVATION_COLUMNS: ColumnRule[] = [
  { query: '(min-width: 80rem)', columns: 3 },
  { query: '(min-width: 48rem)', columns: 2 },
];
const reservationKey = (r: Reservation) => r.id;

function LoadFailure({ error, onRetry }: { error: unknown; onRetry: () => void }) {
  const { p, t } = usePageTexts(texts);
  const detail = loadErrorText(error, t.common.connectionLost, p.loadFailed);
  return (
    <div>
      {detail !== p.loadFailed && <p className="text-center text-sm font-medium">{p.loadFailed}</p>}
      <LoadError text={detail} onRetry={onRetry} retryLabel={p.retry} />
    </div>
  );
}

export default function ReservationsPage() {
  const { p } = usePageTexts(texts);
  const businessId = useStore((s) => s.businessId);
  const businessType = useStore((s) => s.businessType);
  const modules = useStore((s) => s.modules);
  const open = reservationsOpen(businessType, modules);

  const [status, setStatus] = useState<StatusFilter>('all');
  const [when, setWhen] = useState<WhenFilter>('upcoming');
  const [result, setResult] = useState<ChangeResult | null>(null);
  const [asking, setAsking] = useState<{ reservation: Reservation; action: 'reject' | 'cancel' } | null>(null);
  // The reason waits in the edit store, by reservation, while the user is away.
  const reasonEdit = useDialogEdit(asking ? { page: 'rezervasyonlar', record: `${asking.action}:${asking.reservation.id}` } : null, '');
  const reason = reasonEdit.form;

  const key = businessId && open ? reservationsPath(businessId, when, status) : null;
  const read = useApi(key, { keepPreviousData: true, schema: ReservationsAnswer });
  // Built from the list of the filters asked now: not while another filter's list stands in.
  // Reservations are the business's, not a branch's: a branch change keeps a write's answer.
  const write = useWrite({ needs: [read], level: 'business' });

  const change = (r: Reservation, action: ReservationAction, text = ''): Promise<SaveAnswer> => {
    if (!businessId) return Promise.resolve(false);
    // Only the question about this reservation is its answer's to close.
    const closeOwn = () => setAsking((a) => (a?.reservation.id === r.id ? null : a));
    return write.run({
      row: r.id,
      work: async (kit) => {
        // Its buttons were drawn for the status it showed: one changed elsewhere meanwhile is left as it is.
        if (!read.key) throw new Error('no list');
        return kit.changeStatus({
          path: read.key,
          record: { kind: 'reservation', id: r.id },
          status: (answer) => parseAnswer(ReservationsAnswer, answer).find((x) => x.id === r.id)?.status,
          drawnFor: r.status,
          request: () => ({
            method: 'patch',
            path: `/api/vendor/reservations/${encodeURIComponent(r.id)}?businessId=${encodeURIComponent(businessId)}`,
            body: changeBody(action, text),
          }),
        });
      },
      done: () => {
        setResult({ ok: true, text: p.updated });
        closeOwn();
        void read.mutate();
      },
      failed: (error) => {
        setResult(changeFailure(error, { updated: p.updated, failed: p.failed, stale: p.stale }));
        closeOwn();
        void read.mutate();
      },
    });
  };

  const onAction = (r: Reservation, action: ReservationAction) => {
    if (action === 'confirm') {
      void change(r, action);
      return;
    }
    setAsking({ reservation: r, action });
  };

  if (!businessId) {
    return (
      <PageBody testId="reservations-page">
        <h1 className="text-xl font-semibold">{p.title}</h1>
        <NoBusiness text={p.noBusiness} />
      </PageBody>
    );
  }
  if (!open) {
    return (
      <PageBody testId="reservations-page">
        <h1 className="text-xl font-semibold">{p.title}</h1>
        <p className="card p-4 text-sm text-muted-foreground" data-testid="reservations-closed">
          {p.closed}
        </p>
      </PageBody>
    );
  }

  const rejecting = asking?.action === 'reject';
  const list = read.status === 'ok' ? read.data : null;

  return (
    <PageBody testId="reservations-page">
      <h1 className="text-xl font-semibold">{p.title}</h1>
      <div className="flex flex-col gap-2">
        <FilterChips
          label={p.statusFilter}
          value={status}
          onChange={(v) => setStatus(v as StatusFilter)}
          items={[
            { value: 'all', label: p.filterAll },
            { value: 'pending', label: p.status_pending },
            { value: 'confirmed', label: p.status_confirmed },
            { value: 'cancelled', label: p.status_cancelled },
            { value: 'rejected', label: p.status_rejected },
          ]}
        />
        <FilterChips
          label={p.whenFilter}
          value={when}
          onChange={(v) => setWhen(v as WhenFilter)}
          items={[
            { value: 'upcoming', label: p.upcoming },
            { value: 'today', label: p.today },
            { value: 'past', label: p.past },
            { value: 'all', label: p.allDates },
          ]}
        />
      </div>
      {result && <ResultNotice ok={result.ok} text={result.text} testId="result-box" />}
      {read.status === 'error' ? (
        <LoadFailure error={read.error} onRetry={read.retry} />
      ) : list === null ? (
        <LoadingPlaceholder />
      ) : list.length === 0 ? (
        <EmptyState text={p.emptyTitle}>
          <p className="text-xs">{p.emptyText}</p>
        </EmptyState>
      ) : (
        <WindowedGrid
          testId="reservation-list"
          items={list}
          itemKey={reservationKey}
          estimateRowHeight={200}
          rowGap={12}
          columnRules={RESERVATION_COLUMNS}
          rowClassName="grid items-start gap-3 md:grid-cols-2 xl:grid-cols-3"
          renderItem={(r) => <ReservationCard reservation={r} busy={write.isBusy(r.id)} disabled={!write.ready} onAction={onAction} />}
        />
      )}
      <FormDialog
        open={asking !== null}
        title={rejecting ? p.rejectTitle : p.cancelTitle}
        onClose={() => setAsking(null)}
        onSubmit={() => asking && void reasonEdit.send(reason, () => change(asking.reservation, asking.action, reason))}
        submitLabel={rejecting ? p.reject : p.cancel}
        cancelLabel={p.back}
        busy={asking !== null && write.isBusy(asking.reservation.id)}
        // Built from the reservation as listed: while the list's re-read fails the reason stays and the answer waits for it.
        reads={[read]}
        destructive
        testId="reservation-dialog"
        edit={reasonEdit}
      >
        <p className="text-sm text-muted-foreground">{rejecting ? p.rejectText : p.cancelText}</p>
        {rejecting && (
          <TextAreaField label={p.reasonLabel} value={reason} maxLength={REASON_MAX} onChange={(e) => reasonEdit.update(() => e.target.value)} />
        )}
      </FormDialog>
    </PageBody>
  );
}
