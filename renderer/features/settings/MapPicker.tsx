// A map to place the business on: a click or a dropped marker sets the point.
import type * as Leaflet from 'leaflet';
import { useEffect, useRef } from 'react';
import { MAP_TILE_HOST } from '@/lib/config';
import { tileUrlTemplate } from '@/lib/delivery-zones';
import { DEFAULT_POINT } from '@/features/settings/settings';
import { useLeafletStyles } from '@/components/kit/useLeafletStyles';

interface Props {
  lat: number;
  lng: number;
  set: boolean;
  onPick: (lat: number, lng: number) => void;
}

export default function MapPicker({ lat, lng, set, onPick }: Props) {
  useLeafletStyles();
  const holder = useRef<HTMLDivElement>(null);
  const handle = useRef<{ L: typeof Leaflet; map: Leaflet.Map; marker: Leaflet.Marker | null } | null>(null);
  const pick = useRef(onPick);
  pick.current = onPick;
  const start = useRef<Leaflet.LatLngTuple>(set ? [lat, lng] : [DEFAULT_POINT.lat, DEFAULT_POINT.lng]);

  useEffect(() => {
    let cancelled = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    void import('leaflet').then((mod) => {
      if (cancelled || !holder.current) return;
      const L = ((mod as unknown as { default?: typeof Leaflet }).default ?? mod) as typeof Leaflet;
      L.Icon.Default.imagePath = '/leaflet/images/';
      const map = L.map(holder.current, { center: start.current, zoom: 13, attributionControl: false });
      L.tileLayer(tileUrlTemplate(MAP_TILE_HOST), { maxZoom: 19, subdomains: 'abc' }).addTo(map);
      handle.current = { L, map, marker: null };
      map.on('click', (e) => {
        const at = (e as { latlng: { lat: number; lng: number } }).latlng;
        pick.current(at.lat, at.lng);
      });
      timer = setTimeout(() => map.invalidateSize(), 200);
      setMarker();
    });
    return () => {
      cancelled = true;
      if (timer) clearTimeout(timer);
      handle.current?.map.remove();
      handle.current = null;
    };
    // The map is made once; the point follows below.
  }, []);

  const setMarker = () => {
    const h = handle.current;
    if (!h) return;
    const { lat: la, lng: ln, set: on } = latest.current;
    if (!on) {
      h.marker?.remove();
      h.marker = null;
      return;
    }
    if (h.marker) h.marker.setLatLng([la, ln]);
    else {
      const marker = h.L.marker([la, ln], { draggable: true }).addTo(h.map);
      marker.on('dragend', () => {
        const at = marker.getLatLng();
        pick.current(at.lat, at.lng);
      });
      h.marker = marker;
    }
    h.map.panTo([la, ln]);
  };
  const latest = useRef({ lat, lng, set });
  latest.current = { lat, lng, set };

  useEffect(() => {
    setMarker();
  }, [lat, lng, set]);

  return <div ref={holder} data-testid="settings-map" className="h-80 w-full overflow-hidden rounded-lg border border-border" />;
}
