import { usePageTexts } from '@/lib/pageTexts';
import tabTexts from './tabTexts';

export default function AboutTab() {
  const { p } = usePageTexts(tabTexts);
  return <h2 className="text-lg font-semibold">{p['about']}</h2>;
}
