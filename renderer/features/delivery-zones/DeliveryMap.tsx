// The delivery zones map: the chosen districts and their neighbourhoods on
// the tile host's map, coloured by what is ticked; clicking a neighbourhood
// ticks it, clicking a district (or its label) ticks or unticks all of it.
// Tooltips are HTML in Leaflet, so every name goes in escaped.
import type * as Leaflet from 'leaflet';
import { useEffect, useRef, useState } from 'react';
import { useLeafletStyles } from '@/components/kit/useLeafletStyles';
import { MAP_TILE_HOST } from '@/lib/config';
import {
  escapeHtml,
  labelPoint,
  outlineNeighbourhood,
  tickState,
  tileUrlTemplate,
  zoneSlug,
  type GeoFeature,
  type Neighbourhood,
} from '@/lib/delivery-zones';

const START: [number, number] = [39.9, 32.85];
const DISTRICT_STYLES = {
  all: { color: '#22c55e', fillColor: '#22c55e', fillOpacity: 0.22, weight: 2.5 },
  some: { color: '#3b82f6', fillColor: '#3b82f6', fillOpacity: 0.12, weight: 2.5 },
  none: { color: '#94a3b8', fillColor: '#94a3b8', fillOpacity: 0.04, weight: 1.5, dashArray: '5 5' },
};
// The label sits centred on its point, dark on the light tiles in either theme.
const LABEL_STYLE =
  'display:inline-block;transform:translate(-50%,-50%);white-space:nowrap;cursor:pointer;font:600 12px/1.2 Inter,sans-serif;color:#0f172a;text-shadow:0 0 3px #fff,0 0 3px #fff';
const TICKED = { color: '#16a34a', fillColor: '#22c55e', fillOpacity: 0.35, weight: 2 };
const UNTICKED = { color: '#64748b', fillColor: '#94a3b8', fillOpacity: 0.05, weight: 0.8 };

interface MapHandle {
  L: typeof Leaflet;
  map: Leaflet.Map;
  layers: Leaflet.LayerGroup;
}

export default function DeliveryMap({
  districts,
  outlines,
  neighbourhoods,
  ticked,
  texts,
  onToggleNeighbourhood,
  onToggleDistrict,
}: {
  /** Outlines of the chosen districts. */
  districts: GeoFeature[];
  /** Neighbourhood outlines of the chosen districts. */
  outlines: GeoFeature[];
  /** The listed neighbourhoods of the chosen districts. */
  neighbourhoods: Neighbourhood[];
  ticked: ReadonlySet<string>;
  texts: { picked: string; clickToPick: string };
  onToggleNeighbourhood: (id: string) => void;
  onToggleDistrict: (district: string) => void;
}) {
  useLeafletStyles();
  const holder = useRef<HTMLDivElement>(null);
  const handle = useRef<MapHandle | null>(null);
  const [ready, setReady] = useState(false);
  const actions = useRef({ onToggleNeighbourhood, onToggleDistrict });
  actions.current = { onToggleNeighbourhood, onToggleDistrict };

  useEffect(() => {
    let cancelled = false;
    void import('leaflet').then((mod) => {
      const L = ((mod as unknown as { default?: typeof Leaflet }).default ?? mod) as typeof Leaflet;
      if (cancelled || !holder.current) return;
      const map = L.map(holder.current, { center: START, zoom: 8, attributionControl: false });
      L.tileLayer(tileUrlTemplate(MAP_TILE_HOST), { maxZoom: 19, subdomains: 'abc' }).addTo(map);
      handle.current = { L, map, layers: L.layerGroup().addTo(map) };
      setReady(true);
    });
    // A page kept alive while hidden has no size; the map measures again when shown.
    const resized = new ResizeObserver(() => handle.current?.map.invalidateSize());
    if (holder.current) resized.observe(holder.current);
    return () => {
      cancelled = true;
      resized.disconnect();
      handle.current?.map.remove();
      handle.current = null;
    };
  }, []);

  // Outlines are drawn again whenever what is ticked changes.
  useEffect(() => {
    const h = handle.current;
    if (!ready || !h) return;
    const { L, layers } = h;
    layers.clearLayers();
    for (const feature of districts) {
      const name = String(feature.properties?.name ?? '');
      const ids = neighbourhoods.filter((n) => n.district === name).map((n) => n.id);
      const toggle = () => actions.current.onToggleDistrict(name);
      L.geoJSON(feature, { style: { ...DISTRICT_STYLES[tickState(ids, ticked)], className: `zone-district zone-district-${zoneSlug(name)}` } })
        .on('click', toggle)
        .addTo(layers);
      const at = labelPoint(feature.geometry);
      if (at) {
        const icon = L.divIcon({ html: `<span style="${LABEL_STYLE}">${escapeHtml(name)}</span>`, className: 'zone-district-label', iconSize: null });
        L.marker(at, { icon, keyboard: false }).on('click', toggle).addTo(layers);
      }
    }
    for (const feature of outlines) {
      const entry = outlineNeighbourhood(
        { district: String(feature.properties?.district ?? ''), name: String(feature.properties?.cleanName || feature.properties?.name || '') },
        neighbourhoods,
      );
      if (!entry) continue;
      const on = ticked.has(entry.id);
      L.geoJSON(feature, { style: { ...(on ? TICKED : UNTICKED), className: `zone-hood zone-hood-${entry.id}${on ? ' zone-ticked' : ''}` } })
        .bindTooltip(`<b>${escapeHtml(entry.name)}</b><br>${escapeHtml(entry.district)} · ${escapeHtml(on ? texts.picked : texts.clickToPick)}`, { sticky: true })
        .on('click', () => actions.current.onToggleNeighbourhood(entry.id))
        .addTo(layers);
    }
  }, [ready, districts, outlines, neighbourhoods, ticked, texts.picked, texts.clickToPick]);

  // The view fits the chosen districts when they change, not on every tick.
  const districtKey = districts.map((f) => String(f.properties?.name ?? '')).join('|');
  useEffect(() => {
    const h = handle.current;
    if (!ready || !h || districts.length === 0) return;
    const bounds = h.L.geoJSON({ type: 'FeatureCollection', features: districts }).getBounds();
    if (bounds.isValid()) h.map.fitBounds(bounds, { padding: [20, 20], animate: false });
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only the chosen districts decide the view.
  }, [ready, districtKey]);

  return <div ref={holder} className="isolate h-[400px] w-full overflow-hidden rounded-md" data-testid="delivery-map" data-ready={ready || undefined} />;
}
