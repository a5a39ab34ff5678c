// The stored language's texts before the first render, as the page showed them
// when every dictionary came with it; the others follow, for a page told
// another language at any time (the widget, a notification). The one wait
// sits here, in a module only the app's root imports, so that no other module
// has to wait with it.
import { useStore } from '../store';
import { loadAllLanguages, loadLanguage } from './index';

await loadLanguage(useStore.getState().language).catch(() => {});
if (typeof window !== 'undefined') setTimeout(() => void loadAllLanguages().catch(() => {}), 0);
