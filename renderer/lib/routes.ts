// Routes that render without the application frame.
export const FRAMELESS_ROUTES: ReadonlySet<string> = new Set(['/widget']);
