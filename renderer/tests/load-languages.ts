// The page loads every dictionary right after its start; the tests begin with
// them at hand, as a page past its first moment has them.
import { loadAllLanguages } from '@/lib/i18n';

await loadAllLanguages();
