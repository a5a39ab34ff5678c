import { useEffect } from 'react';

/** Adds Leaflet's stylesheet once, when the first map of the session mounts. */
export function useLeafletStyles(): void {
  useEffect(() => {
    if (document.querySelector('link[data-leaflet]')) return;
    const link = document.createElement('link');
    link.rel = 'stylesheet';
    link.href = '/leaflet/leaflet.css';
    link.setAttribute('data-leaflet', '');
    document.head.append(link);
  }, []);
}
