// Build-time settings of the page.

function trimSlash(value: string): string {
  return value.replace(/\/+$/, '');
}

// The service's site origin (downloads and updates), also the API base when
// the build names none. Test builds point it at the loopback fake service.
export const SITE_ORIGIN: string = trimSlash(
  (process.env.NEXT_PUBLIC_SITE_ORIGIN ?? '').trim() || 'https://movark.app',
);

export const API_BASE_URL: string = trimSlash(
  (process.env.NEXT_PUBLIC_API_BASE_URL ?? '').trim() || SITE_ORIGIN,
);

export const WEB_BASE_URL: string = (process.env.NEXT_PUBLIC_WEB_BASE_URL ?? '').trim();

// The realtime server. Unset: the page makes no realtime connection.
export const SOCKET_URL: string = (process.env.NEXT_PUBLIC_SOCKET_URL ?? '').trim();

// The avatar service: its pictures are replaced by the API's own avatar address.
export const AVATAR_HOST: string = (process.env.NEXT_PUBLIC_AVATAR_HOST ?? '').trim() || 'ui-avatars.com';

// The public product database read by barcode when the service's own lookup
// finds nothing. Its requests carry no session and no client header.
export const PRODUCT_LOOKUP_ORIGIN: string = trimSlash(
  (process.env.NEXT_PUBLIC_PRODUCT_LOOKUP_ORIGIN ?? '').trim() || 'https://world.openfoodfacts.org',
);
// The click-to-chat service: messaging links go to https://<host>/<digits>.
export const CHAT_HOST: string = (process.env.NEXT_PUBLIC_CHAT_HOST ?? '').trim() || 'wa.me';

// The map-tile service; its sub-domains serve the tiles (a loopback host serves them itself).
export const MAP_TILE_HOST: string = (process.env.NEXT_PUBLIC_MAP_TILE_HOST ?? '').trim() || 'tile.openstreetmap.org';
