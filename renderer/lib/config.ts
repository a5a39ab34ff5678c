// Build-time settings of the page.

// The service's site origin, used when the build names no API base.
export const SITE_ORIGIN = 'https://movark.app';

function trimSlash(value: string): string {
  return value.replace(/\/+$/, '');
}

export const API_BASE_URL: string = trimSlash(
  (process.env.NEXT_PUBLIC_API_BASE_URL ?? '').trim() || SITE_ORIGIN,
);

export const WEB_BASE_URL: string = (process.env.NEXT_PUBLIC_WEB_BASE_URL ?? '').trim();
