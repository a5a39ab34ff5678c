// The part of Leaflet 1.9 the panel's maps use (the package ships no types).
declare module 'leaflet' {
  export type LatLngTuple = [number, number];
  export interface LatLngBounds {
    isValid(): boolean;
    extend(other: LatLngBounds): LatLngBounds;
  }
  export interface PathOptions {
    color?: string;
    weight?: number;
    fillColor?: string;
    fillOpacity?: number;
    dashArray?: string;
    className?: string;
  }
  export interface Layer {
    on(event: string, handler: (e: unknown) => void): this;
    addTo(target: Map | LayerGroup): this;
    bindTooltip(content: string, options?: { sticky?: boolean; direction?: string }): this;
    remove(): this;
  }
  export interface GeoJSON extends Layer {
    getBounds(): LatLngBounds;
  }
  export interface LayerGroup extends Layer {
    clearLayers(): this;
  }
  export interface Map {
    fitBounds(bounds: LatLngBounds, options?: { padding?: [number, number]; animate?: boolean }): this;
    invalidateSize(): this;
    remove(): this;
    setView(at: LatLngTuple, zoom?: number): this;
    panTo(at: LatLngTuple): this;
    getZoom(): number;
    on(event: string, handler: (e: unknown) => void): this;
  }
  export interface Marker extends Layer {
    setLatLng(at: LatLngTuple): this;
    getLatLng(): { lat: number; lng: number };
  }
  export const Icon: { Default: { imagePath?: string } };
  export interface DivIcon {
    readonly kind: 'divIcon';
  }
  export function map(el: HTMLElement, options?: { center?: LatLngTuple; zoom?: number; attributionControl?: boolean; zoomControl?: boolean }): Map;
  export function tileLayer(url: string, options?: { maxZoom?: number; subdomains?: string }): Layer;
  export function geoJSON(data: unknown, options?: { style?: PathOptions }): GeoJSON;
  export function layerGroup(): LayerGroup;
  export function divIcon(options: { html: string; className?: string; iconSize?: [number, number] | null }): DivIcon;
  export function marker(at: LatLngTuple, options?: { icon?: DivIcon; keyboard?: boolean; draggable?: boolean }): Marker;
}
