import { useEffect, useRef } from 'react';
import { getDesktopBridge } from '@/lib/desktop';
import { fill } from '@/lib/i18n';
import { useStore } from '@/lib/store';
import { useTexts } from '@/lib/texts';
import { showToast } from '@/lib/toast';
import { WHEEL_GAP_MS, zoomKeyDirection, zoomStep, type ZoomDirection } from '@/lib/zoom';

function setCssZoom(factor: number | null): void {
  const root = document.documentElement;
  if (factor === null || factor === 1) root.style.removeProperty('zoom');
  else root.style.setProperty('zoom', String(factor));
}

/** Zoom by keyboard and wheel, carried out by the desktop shell. */
export default function ZoomHandler() {
  const zoomLevel = useStore((s) => s.zoomLevel);
  const { t } = useTexts();
  const zoomText = useRef(t.a11y.zoomLevel);
  zoomText.current = t.a11y.zoomLevel;

  useEffect(() => {
    const bridge = getDesktopBridge();
    if (!bridge) return;
    bridge.invoke('app:set-zoom', zoomLevel).then(
      () => setCssZoom(null),
      () => setCssZoom(zoomLevel),
    );
  }, [zoomLevel]);

  useEffect(() => {
    if (!getDesktopBridge()) return;
    const apply = (direction: ZoomDirection) => {
      const store = useStore.getState();
      store.setZoomLevel(zoomStep(store.zoomLevel, direction));
      const n = Math.round(useStore.getState().zoomLevel * 100);
      showToast(fill(zoomText.current, { n }), { id: 'app-zoom', durationMs: 1200, update: true });
    };
    const onKey = (e: KeyboardEvent) => {
      const direction = zoomKeyDirection(e);
      if (!direction) return;
      e.preventDefault();
      apply(direction);
    };
    let lastWheel = -Infinity;
    const onWheel = (e: WheelEvent) => {
      if (!e.ctrlKey || e.deltaY === 0) return;
      e.preventDefault();
      const now = performance.now();
      if (now - lastWheel < WHEEL_GAP_MS) return;
      lastWheel = now;
      apply(e.deltaY < 0 ? 'in' : 'out');
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('wheel', onWheel, { passive: false });
    return () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('wheel', onWheel);
    };
  }, []);

  return null;
}
