// The service packages, read only: the shared ones (no branch) and a branch's own.
import { Package } from '@/lib/frameIcons';
import { useState } from 'react';
import { ReadGate } from '@/components/kit/ReadGate';
import { resolveMediaUrl, type ApiRead } from '@/lib/api';
import type { Branch } from '@/features/branches/branches';
import { formatMoney } from '@/lib/dates';
import type { Language } from '@/lib/i18n';
import { isRemoteLike, type ServicePackage } from '@/lib/packages';
import { localName } from '@/lib/serviceText';
import type { BranchTexts } from './texts';

function PackageCard({ pkg, p, language }: { pkg: ServicePackage; p: BranchTexts; language: Language }) {
  const image = typeof pkg.image === 'string' && pkg.image ? resolveMediaUrl(pkg.image) : null;
  const title = localName(pkg.title, language).trim() || p.unnamedPackage;
  return (
    <li className="card flex gap-3 p-3" data-package-id={pkg.id}>
      <div className="flex h-14 w-14 shrink-0 items-center justify-center overflow-hidden rounded-md bg-muted">
        {image ? <img src={image} alt="" className="h-full w-full object-cover" /> : <Package className="h-6 w-6 text-muted-foreground" aria-hidden />}
      </div>
      <div className="min-w-0 flex-1">
        <p className="break-words text-sm font-medium">{title}</p>
        <p className="text-xs text-muted-foreground">
          {formatMoney(pkg.fixedPrice ?? pkg.price, language)} · {isRemoteLike(pkg.fulfillmentMode) ? p.remote : p.onsite}
        </p>
        {pkg.isActive === false && <span className="mt-1 inline-block rounded-full bg-muted px-2 py-0.5 text-xs text-muted-foreground">{p.passive}</span>}
      </div>
    </li>
  );
}

export default function PackagesTab({ packages, branchesRead, branches, p, language }: { packages: ServicePackage[]; branchesRead: ApiRead<unknown>; branches: Branch[]; p: BranchTexts; language: Language }) {
  const [chosen, setChosen] = useState<string | null>(null);
  const branchId = branches.some((b) => b.id === chosen) ? chosen : (branches[0]?.id ?? null);
  const shared = packages.filter((x) => x.branchId === undefined || x.branchId === null || x.branchId === '');
  const ofBranch = packages.filter((x) => x.branchId !== undefined && x.branchId !== null && String(x.branchId) === branchId);
  return (
    <section className="flex flex-col gap-6" data-testid="shared-packages">
      <div className="flex flex-col gap-3">
        <h2 className="text-base font-semibold">{p.sharedPackages}</h2>
        {shared.length === 0 ? (
          <p className="text-sm text-muted-foreground">{p.noSharedPackages}</p>
        ) : (
          <ul className="grid gap-2 sm:grid-cols-2 xl:grid-cols-3">{shared.map((x) => <PackageCard key={x.id} pkg={x} p={p} language={language} />)}</ul>
        )}
      </div>
      <div className="flex flex-col gap-3">
        <div className="mr-auto">
          <h2 className="text-base font-semibold">{p.branchPackages}</h2>
          <p className="text-sm text-muted-foreground">{p.branchPackagesHint}</p>
        </div>
        <ReadGate reads={[branchesRead]} failedText={p.loadFailed}>
          <div className="flex flex-col gap-3" data-testid="branch-packages">
            <select className="input w-auto self-end" aria-label={p.branch} value={branchId ?? ''} onChange={(e) => setChosen(e.target.value)}>
              {branches.map((b) => <option key={b.id} value={b.id}>{localName(b.name, language)}</option>)}
            </select>
            {ofBranch.length === 0 ? (
              <p className="text-sm text-muted-foreground">{p.noPackages}</p>
            ) : (
              <ul className="grid gap-2 sm:grid-cols-2 xl:grid-cols-3">{ofBranch.map((x) => <PackageCard key={x.id} pkg={x} p={p} language={language} />)}</ul>
            )}
          </div>
        </ReadGate>
      </div>
    </section>
  );
}
