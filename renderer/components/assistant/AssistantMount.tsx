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
      {/* Leaving the business ends its conversation; a late answer for it lands nowhere. */}
      <Assistant key={businessId} />
    </Suspense>
  );
}
