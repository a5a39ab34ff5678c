// "What is this?": the next click on the page is not a press but a question.
// The part clicked is explained from its tour step, else from its own name.
import { HelpCircle } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { createPortal } from 'react-dom';
import { clickedPart, explainPart } from '@/lib/assistant';
import { pushEscape } from '@/lib/navigation';
import { usePageTexts } from '@/lib/pageTexts';
import { stepsForMark } from '@/lib/tours';
import { appendMessage, openSheet, stopInspect } from './state';
import assistantTexts from './texts';

const HOVER_ATTR = 'data-assistant-hover';

// The help cursor everywhere, and a yellow outline on the marked part under the pointer.
const INSPECT_STYLE = `
html[data-assistant-inspect], html[data-assistant-inspect] * { cursor: help !important; }
[${HOVER_ATTR}] { outline: 2px solid rgb(250 204 21) !important; outline-offset: 3px !important; }
`;

export default function InspectMode() {
  const { p, language } = usePageTexts(assistantTexts);
  const banner = useRef<HTMLDivElement>(null);
  const latest = useRef({ p, language });
  latest.current = { p, language };

  useEffect(() => {
    const root = document.documentElement;
    root.setAttribute('data-assistant-inspect', '');
    let hovered: Element | null = null;
    const unhover = () => {
      hovered?.removeAttribute(HOVER_ATTR);
      hovered = null;
    };
    const inBanner = (e: Event) => !!banner.current && banner.current.contains(e.target as Node);

    const onOver = (e: Event) => {
      const marked = inBanner(e) ? null : ((e.target as Element | null)?.closest?.('[data-onboarding-id]') ?? null);
      if (marked === hovered) return;
      unhover();
      if (marked) {
        marked.setAttribute(HOVER_ATTR, '');
        hovered = marked;
      }
    };
    // Presses under the pointer must not start anything before the click is read.
    const swallow = (e: Event) => {
      if (inBanner(e)) return;
      e.preventDefault();
      e.stopPropagation();
    };
    const onClick = (e: MouseEvent) => {
      if (inBanner(e)) return;
      e.preventDefault();
      e.stopPropagation();
      const { p: texts, language: lang } = latest.current;
      const explanation = explainPart(
        clickedPart(e.target),
        (mark) => {
          const step = stepsForMark(mark, lang)[0];
          return step ? { title: step.title, text: step.description } : null;
        },
        texts,
      );
      appendMessage('user', texts.whatIsThis);
      appendMessage('assistant', explanation);
      openSheet();
    };

    window.addEventListener('pointerover', onOver, true);
    window.addEventListener('pointerdown', swallow, true);
    window.addEventListener('mousedown', swallow, true);
    window.addEventListener('click', onClick, true);
    const popEscape = pushEscape(stopInspect);
    return () => {
      popEscape();
      window.removeEventListener('pointerover', onOver, true);
      window.removeEventListener('pointerdown', swallow, true);
      window.removeEventListener('mousedown', swallow, true);
      window.removeEventListener('click', onClick, true);
      unhover();
      root.removeAttribute('data-assistant-inspect');
    };
  }, []);

  return createPortal(
    <>
      <style>{INSPECT_STYLE}</style>
      <div
        ref={banner}
        role="status"
        data-testid="assistant-inspect"
        className="fixed left-1/2 top-11 z-[220] flex max-w-[calc(100vw-2rem)] -translate-x-1/2 items-center gap-3 rounded-xl border border-yellow-400 bg-card px-4 py-2.5 text-card-foreground shadow-xl"
      >
        <HelpCircle className="h-5 w-5 shrink-0 text-yellow-500" aria-hidden />
        <div className="min-w-0">
          <p className="text-sm font-semibold">{p.whatIsThis}</p>
          <p className="text-xs text-muted-foreground">{p.inspectHint}</p>
        </div>
        <button type="button" className="btn-secondary !h-8 !px-2.5 !text-xs" onClick={stopInspect}>
          {p.inspectCancel}
        </button>
      </div>
    </>,
    document.body,
  );
}
