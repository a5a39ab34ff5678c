// The assistant loads only once a business is selected, so the first load
// carries nothing of it but this.
import { Suspense, lazy } from 'react';
import { useStore } from '@/lib/store';

const Assistant = lazy(() => import('./Assistant'));

export default function AssistantMount() {
  const businessId = useStore((s) => s.businessId);
  if (!businessId) return null;
  return (
    <Suspense fallback={null}>
      <Assistant />
    </Suspense>
  );
}
