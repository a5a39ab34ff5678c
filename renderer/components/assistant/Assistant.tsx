// The assistant while a business is selected: its floating button, and its
// sheet and inspect mode, which load the first time they are used.
import { Suspense, lazy, useEffect } from 'react';
import { useTour } from '@/lib/tour-context';
import FloatingButton from './FloatingButton';
import { closeSheet, openSheet, resetAssistant, stopInspect, useAssistant } from './state';

const AssistantSheet = lazy(() => import('./AssistantSheet'));
const InspectMode = lazy(() => import('./InspectMode'));

export default function Assistant() {
  const tourOpen = useTour().open;
  const sheetOpen = useAssistant((s) => s.sheetOpen);
  const inspecting = useAssistant((s) => s.inspecting);

  useEffect(() => resetAssistant, []);

  // A tour takes the window: the sheet and the inspect mode make way for it.
  useEffect(() => {
    if (!tourOpen) return;
    closeSheet();
    stopInspect();
  }, [tourOpen]);

  return (
    <>
      <FloatingButton hidden={(sheetOpen && !tourOpen) || inspecting} onOpen={openSheet} />
      <Suspense fallback={null}>
        {sheetOpen && !tourOpen && <AssistantSheet />}
        {inspecting && !tourOpen && <InspectMode />}
      </Suspense>
    </>
  );
}
