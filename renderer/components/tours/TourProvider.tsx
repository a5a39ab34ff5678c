// Holds the tour state for the panel and starts the general tour once for a
// new user and business. The card and the tour definitions load on demand.
import { Suspense, lazy, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useStore } from '@/lib/store';
import { testHooks } from '@/lib/test-hooks';
import { TourContext, type TourApi } from '@/lib/tour-context';
import { markTourSeen, tourSeen, tourSeenKey } from '@/lib/tour-seen';

const TourCard = lazy(() => import('./TourCard'));
const loadTours = () => import('@/lib/tours');
type Tours = Awaited<ReturnType<typeof loadTours>>;

export const AUTO_START_MS = 650;

interface TourState {
  open: boolean;
  tour: string;
  index: number;
}

const RESET: TourState = { open: false, tour: 'general', index: 0 };

export default function TourProvider({ children }: { children: ReactNode }) {
  const businessId = useStore((s) => s.businessId);
  const user = useStore((s) => s.user);
  const seenKey = businessId ? tourSeenKey(user, businessId) : null;
  const [state, setState] = useState<TourState>(RESET);
  const current = useRef(state);
  current.current = state;
  const key = useRef(seenKey);
  key.current = seenKey;
  const tours = useRef<Tours | null>(null);

  const show = useCallback((pick: (m: Tours) => TourState | null) => {
    void loadTours().then((m) => {
      tours.current = m;
      const next = pick(m);
      if (next) setState(next);
    });
  }, []);

  const markSeen = useCallback(() => {
    if (key.current) markTourSeen(key.current);
  }, []);

  const api = useMemo<Omit<TourApi, 'open' | 'activeTour' | 'stepIndex'>>(() => {
    const completeTour = () => {
      markSeen();
      setState(RESET);
    };
    return {
      startGeneralTour: () => show((m) => ({ open: true, tour: m.GENERAL_TOUR, index: 0 })),
      startPageTour: (id: string) =>
        show((m) => ({ open: true, tour: m.isOfferedPageTour(id) ? id : m.GENERAL_TOUR, index: 0 })),
      startTaskTour: (id: string) =>
        show((m) => (m.isTaskTourId(id) ? { open: true, tour: m.TASK_PREFIX + id, index: 0 } : null)),
      closeTour: () => {
        markSeen();
        setState((s) => ({ ...s, open: false }));
      },
      completeTour,
      nextStep: () => {
        const s = current.current;
        const count = tours.current?.tourSteps(s.tour, 'tr').length ?? 0;
        if (s.index + 1 >= count) completeTour();
        else setState({ ...s, index: s.index + 1 });
      },
      previousStep: () => setState((s) => ({ ...s, index: Math.max(0, s.index - 1) })),
    };
  }, [show, markSeen]);

  const value = useMemo<TourApi>(
    () => ({ ...api, open: state.open, activeTour: state.tour, stepIndex: state.index }),
    [api, state],
  );

  // A tour shows one business's pages: a switch to another ends it, unseen.
  const tourBusiness = useRef(businessId);
  useEffect(() => {
    if (tourBusiness.current === businessId) return;
    tourBusiness.current = businessId;
    setState(RESET);
  }, [businessId]);

  // Once per key: a key that changes before the delay ends is started when it comes back.
  const autoStarted = useRef(new Set<string>());
  useEffect(() => {
    if (!seenKey || autoStarted.current.has(seenKey) || tourSeen(seenKey)) return;
    const timer = setTimeout(() => {
      autoStarted.current.add(seenKey);
      if (!tourSeen(seenKey)) api.startGeneralTour();
    }, AUTO_START_MS);
    return () => clearTimeout(timer);
  }, [seenKey, api]);

  useEffect(() => {
    const hooks = testHooks();
    if (hooks) hooks.tour = value;
  }, [value]);

  return (
    <TourContext.Provider value={value}>
      {children}
      {businessId && state.open && (
        <Suspense fallback={null}>
          <TourCard />
        </Suspense>
      )}
    </TourContext.Provider>
  );
}
