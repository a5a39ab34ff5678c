// All three dictionaries at once, for checks that compare them; the page loads
// them one by one through ./index.
import { az } from './az';
import { en } from './en';
import { tr } from './tr';
import type { Dictionary } from './types';
import type { Language } from './index';

export const dictionaries: Record<Language, Dictionary> = { tr, en, az };
