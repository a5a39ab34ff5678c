// The assistant's side sheet: ready options, page tours, the conversation
// and the input. Answers are shown as text, whatever they hold.
import { SendHorizontal, Sparkles } from 'lucide-react';
import { Loader2, X } from '@/lib/frameIcons';
import { useEffect, useMemo, useRef, useState, type FormEvent } from 'react';
import ModalDialog from '@/components/ModalDialog';
import { useWrite } from '@/components/kit/useWrite';
import { apiErrorMessage, responseStatus, useApi, dataOf } from '@/lib/api';
import {
  actionLabel,
  planMessage,
  runnableEffect,
  type AssistantAction,
  type AssistantMessage,
} from '@/lib/assistant';
import { findBusiness, localName } from '@/lib/business';
import { openRoute } from '@/lib/door';
import { fill } from '@/lib/i18n';
import { usePageTexts } from '@/lib/pageTexts';
import { businessListOf } from '@/lib/panel';
import { useSidebarEntries } from '@/components/palette/useSidebarEntries';
import { useStore } from '@/lib/store';
import { useTour, type TourApi } from '@/lib/tour-context';
import { offeredPageTours, pageTourIdOf } from '@/lib/tours';
import { appendMessage, askService, closeSheet, startInspect, useAssistant } from './state';
import assistantTexts from './texts';

/** Tours start a moment after the press, once the sheet has made way. */
const TOUR_DELAY_MS = 150;
/** A page tour waits for its page to be shown first. */
const PAGE_TOUR_DELAY_MS = 260;

function useLater() {
  const tour = useTour();
  const latest = useRef<TourApi>(tour);
  latest.current = tour;
  return (ms: number, run: (tour: TourApi) => void) => {
    window.setTimeout(() => run(latest.current), ms);
  };
}

function MessageItem({ message, onAction, runnable, confirmPrefix, who }: {
  message: AssistantMessage;
  onAction: (a: AssistantAction) => void;
  /** An action that would do nothing here is shown, but cannot be pressed. */
  runnable: (a: AssistantAction) => boolean;
  confirmPrefix: string;
  who: string;
}) {
  const mine = message.role === 'user';
  return (
    <li data-testid="assistant-message" data-role={message.role} className={`flex ${mine ? 'justify-end' : 'justify-start'}`}>
      <div
        className={`max-w-[85%] rounded-2xl px-3 py-2 text-sm ${
          mine ? 'rounded-br-sm bg-primary text-primary-foreground' : 'rounded-bl-sm bg-muted text-foreground'
        }`}
      >
        <span className="sr-only">{who}: </span>
        <p className="whitespace-pre-wrap break-words" data-testid="assistant-message-text">
          {message.text}
        </p>
        {message.actions.length > 0 && (
          <div className="mt-2 flex flex-wrap gap-1.5">
            {message.actions.map((action, i) => (
              <button
                key={i}
                type="button"
                className="btn-secondary !h-8 !px-2.5 !text-xs"
                data-action-type={action.type}
                disabled={!runnable(action)}
                onClick={() => onAction(action)}
              >
                {actionLabel(action, confirmPrefix)}
              </button>
            ))}
          </div>
        )}
      </div>
    </li>
  );
}

export default function AssistantSheet() {
  const { p, language } = usePageTexts(assistantTexts);
  const tour = useTour();
  const later = useLater();
  const businessId = useStore((s) => s.businessId);
  const branchId = useStore((s) => s.selectedBranchId);
  const activePage = useStore((s) => s.activePage);
  const messages = useAssistant((s) => s.messages);
  const waiting = useAssistant((s) => s.waiting);
  const [draft, setDraft] = useState('');
  const input = useRef<HTMLTextAreaElement>(null);
  const end = useRef<HTMLDivElement>(null);

  const question = useWrite({ level: 'branch' });

  const businesses = useApi<unknown>('/api/vendor/businesses');
  const business = findBusiness(businessListOf(dataOf(businesses)), businessId);
  // Never the bare id: without the list the subtitle names no business.
  const businessName = (business && (localName(business.name, language) || business.slug)) || '';

  // Only the pages this business offers: a café's assistant offers no hotel tour.
  const offered = useSidebarEntries();
  const tours = useMemo(() => offeredPageTours(language).filter((t) => offered.includes(t.page)), [language, offered]);
  const thisPageTourId = pageTourIdOf(activePage);
  const thisPageTour = tours.find((t) => t.id === thisPageTourId) ?? null;

  const welcome: AssistantMessage = useMemo(
    () => ({
      id: 'welcome',
      role: 'assistant',
      text: p.welcome,
      actions: [{ type: 'start_tour', label: p.startPanelTour, requiresConfirmation: false, payload: {} }],
    }),
    [p],
  );

  useEffect(() => {
    end.current?.scrollIntoView?.({ block: 'end' });
  }, [messages.length, waiting]);

  // The input takes the focus back once an answer is in.
  const wasWaiting = useRef(waiting);
  useEffect(() => {
    if (wasWaiting.current && !waiting) input.current?.focus({ preventScroll: true });
    wasWaiting.current = waiting;
  }, [waiting]);

  const runnable = (action: AssistantAction) => runnableEffect(action, offered) !== null;
  const runAction = (action: AssistantAction) => {
    const effect = runnableEffect(action, offered);
    if (!effect) return;
    if (effect.kind === 'general-tour') later(TOUR_DELAY_MS, (t) => t.startGeneralTour());
    else if (effect.kind === 'task-tour') later(TOUR_DELAY_MS, (t) => t.startTaskTour(effect.tourId));
    else void openRoute(effect.path, effect.tab ? { tab: effect.tab } : {});
  };

  const openPageTour = (id: string) => {
    void openRoute(id);
    later(PAGE_TOUR_DELAY_MS, (t) => t.startPageTour(id));
  };

  const send = async (raw: string) => {
    const plan = planMessage(raw, businessId);
    if (plan.kind === 'refused') {
      if (raw.trim()) appendMessage('assistant', p.noBusiness);
      return;
    }
    setDraft('');
    appendMessage('user', plan.text);
    if (plan.kind === 'local') {
      later(TOUR_DELAY_MS, (t) => t.startTaskTour(plan.tourId));
      appendMessage('assistant', p.localReply);
      return;
    }
    if (!businessId) return;
    await askService(
      { message: plan.text, businessId, branchId, locale: language },
      p,
      // Through the write kit: an answer counts only in the business and branch it was asked in.
      async (path, body) => {
        // A question changes nothing stored: leaving while it runs asks nothing.
        const outcome = await question.run({ unasked: true, work: (kit) => kit.send('post', path, body) });
        if (outcome.status === 'failed') throw outcome.error;
        return outcome.status === 'done' ? { data: outcome.answer } : null;
      },
      (error) => ({ status: responseStatus(error), error: apiErrorMessage(error, '') }),
    );
  };

  const onSubmit = (e: FormEvent) => {
    e.preventDefault();
    if (!waiting && draft.trim()) void send(draft);
  };

  const promptsOff = waiting || !businessId;
  const prompts: Array<[label: string, run: () => void]> = [
    [p.promptPanelTour, () => tour.startGeneralTour()],
    [p.promptProductAdd, () => tour.startTaskTour('product-add')],
    [p.promptServiceAdd, () => tour.startTaskTour('service-add')],
    [p.promptPendingOrders, () => void send(p.promptPendingOrdersText)],
    [p.promptTodayAppointments, () => void send(p.promptTodayAppointmentsText)],
    [p.promptSettings, () => tour.startTaskTour('settings-tabs')],
  ];
  const chip = 'rounded-full border border-border bg-card px-3 py-1.5 text-xs font-medium hover:bg-muted disabled:cursor-not-allowed disabled:opacity-50';

  return (
    <ModalDialog
      open
      onClose={closeSheet}
      testId="assistant-sheet"
      layerClassName="items-stretch justify-end pt-8"
      className="flex h-full !max-w-[26rem] flex-col !rounded-none !border-y-0 !border-r-0 !p-0"
    >
      <header className="flex items-start gap-3 border-b border-border px-4 py-3">
        <span className="mt-0.5 flex h-9 w-9 shrink-0 items-center justify-center rounded-full bg-primary text-primary-foreground">
          <Sparkles className="h-4 w-4" aria-hidden />
        </span>
        <div className="min-w-0 flex-1">
          <h2 className="text-base font-semibold">{p.title}</h2>
          <p className="break-words text-xs text-muted-foreground" data-testid="assistant-subtitle">
            {fill(p.subtitle, { 0: businessName })}
          </p>
        </div>
        <button type="button" className="btn-ghost !h-8 !w-8 !p-0" aria-label={p.close} onClick={closeSheet}>
          <X className="h-4 w-4" aria-hidden />
        </button>
      </header>

      <div className="min-h-0 flex-1 space-y-4 overflow-y-auto px-4 py-3">
        <section aria-labelledby="assistant-ready">
          <h3 id="assistant-ready" className="mb-2 text-xs font-semibold uppercase tracking-wide text-muted-foreground">
            {p.readyOptions}
          </h3>
          <div className="flex flex-wrap gap-1.5">
            {thisPageTour && (
              <button type="button" className={`${chip} border-primary/40 text-primary`} onClick={() => openPageTour(thisPageTour.id)}>
                {fill(p.showThisPage, { 0: thisPageTour.title })}
              </button>
            )}
            <button type="button" className={chip} onClick={startInspect}>
              {p.whatIsThis}
            </button>
            {prompts.map(([label, run]) => (
              <button key={label} type="button" className={chip} disabled={promptsOff} onClick={run}>
                {label}
              </button>
            ))}
          </div>
        </section>

        <section aria-labelledby="assistant-tours">
          <h3 id="assistant-tours" className="mb-2 text-xs font-semibold uppercase tracking-wide text-muted-foreground">
            {p.pageTours}
          </h3>
          <div className="flex flex-wrap gap-1.5">
            <button type="button" className={chip} onClick={() => tour.startGeneralTour()}>
              {p.generalTour}
            </button>
            {tours.map((t) => (
              <button key={t.id} type="button" className={chip} data-tour-id={t.id} onClick={() => openPageTour(t.id)}>
                {t.title}
              </button>
            ))}
          </div>
        </section>

        <ol className="space-y-2" aria-live="polite" data-testid="assistant-messages">
          {[welcome, ...messages].map((m) => (
            <MessageItem
              key={m.id}
              message={m}
              onAction={runAction}
              runnable={runnable}
              confirmPrefix={p.confirmPrefix}
              who={m.role === 'user' ? p.you : p.assistant}
            />
          ))}
        </ol>
        {waiting && (
          <p className="flex items-center gap-2 text-sm text-muted-foreground" role="status" data-testid="assistant-waiting">
            <Loader2 className="h-4 w-4 animate-spin" aria-hidden />
            {p.thinking}
          </p>
        )}
        <div ref={end} />
      </div>

      <form className="border-t border-border px-4 py-3" onSubmit={onSubmit}>
        <label htmlFor="assistant-input" className="sr-only">
          {p.inputLabel}
        </label>
        <div className="flex items-end gap-2">
          {/* Two lines, so that the long example placeholder shows whole in the narrow sheet. */}
          <textarea
            id="assistant-input"
            ref={input}
            data-autofocus
            rows={2}
            className="input h-auto flex-1 resize-none py-2 leading-snug"
            value={draft}
            placeholder={p.placeholder}
            disabled={waiting}
            autoComplete="off"
            onChange={(e) => setDraft(e.target.value)}
            onKeyDown={(e) => {
              if (e.key !== 'Enter' || e.shiftKey || e.nativeEvent.isComposing) return;
              e.preventDefault();
              e.currentTarget.form?.requestSubmit();
            }}
          />
          <button type="submit" className="btn-primary !w-10 !px-0" aria-label={p.send} disabled={waiting || !draft.trim()}>
            <SendHorizontal className="h-4 w-4" aria-hidden />
          </button>
        </div>
        <p className="mt-2 text-[11px] text-muted-foreground">{p.note}</p>
      </form>
    </ModalDialog>
  );
}
