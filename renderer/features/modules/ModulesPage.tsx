// The modules page: the business type and the modules switched on for it,
// which decide the sidebar's entries. The choice is built from the business
// as the service has it, and saved over it as stored then. Unsaved choices
// are guarded.
import { Check } from '@/lib/frameIcons';
import { useEffect, useMemo, useRef, useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { confirmDialog } from '@/components/kit/confirmDialog';
import { NoBusiness, PageBody } from '@/components/kit/PageFrame';
import { ReadState } from '@/components/kit/ReadGate';
import Toggle from '@/components/kit/Toggle';
import { useDirtyForm } from '@/components/kit/useDirtyForm';
import { useWrite, type SaveAnswer } from '@/components/kit/useWrite';
import { toastApiError, useApi } from '@/lib/api';
import { resolveBusinessType } from '@/lib/business';
import { revalidateReads } from '@/lib/cache';
import { fill } from '@/lib/i18n';
import {
  anyOn,
  businessOf,
  businessTypes,
  choiceOf,
  choiceOverStored,
  dependantsOf,
  featureLabel,
  fullSwitches,
  keepForType,
  modulesPath,
  modulesShown,
  moduleStatus,
  switchedOff,
  type Choice,
} from '@/features/modules/modules';
import { usePageTexts } from '@/lib/pageTexts';
import { useStore } from '@/lib/store';
import { moduleTexts } from './texts';

export const SAVED_MS = 2_500;
const NO_CHOICE: Choice = { businessType: 'classic', modules: fullSwitches({}) };

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

export default function ModulesPage() {
  const { p, t } = usePageTexts(moduleTexts);
  const businessId = useStore((s) => s.businessId);
  const features = useStore((s) => s.businessFeatures);
  const read = useApi<unknown>(businessId ? `/api/vendor/businesses?businessId=${encodeURIComponent(businessId)}` : null);
  // Modules are the business's own: a branch change does not drop the answer.
  const write = useWrite({ needs: [read], level: 'business' });
  const [saved, setSaved] = useState(false);
  const savedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => {
    if (savedTimer.current) clearTimeout(savedTimer.current);
  }, []);

  const entry = read.status === 'ok' ? businessOf(read.data) : null;
  const slug = typeof entry?.slug === 'string' && entry.slug !== '' ? entry.slug : null;
  const fromRead = useMemo(() => (entry ? choiceOf(entry) : null), [entry]);
  // Shown only inside the read's ok state; the stand-in keeps edits across a failed refresh.
  const loaded = fromRead ?? NO_CHOICE;

  // `from`: the choice the edit started from, which a read during the edit does not move.
  const save = async (choice: Choice, from: Choice): Promise<SaveAnswer> => {
    if (!slug || !fromRead || !businessId) return false;
    const path = `/api/vendor/businesses?businessId=${encodeURIComponent(businessId)}`;
    return write.run({
      work: async (kit) => {
        const stored = businessOf(await kit.fresh(path));
        const next = stored ? choiceOverStored(stored, from, choice) : choice;
        const answer = await kit.send<{ modules?: unknown }>('patch', modulesPath(slug), next);
        return { next, modules: isObject(answer?.modules) ? answer.modules : next.modules };
      },
      done: ({ next, modules }, store) => {
        store.setModules(modules);
        // The type the panel works with, of the record as it is stored now.
        store.setBusinessType(resolveBusinessType({ ...entry, businessType: next.businessType, modules }));
        void read.mutate();
        // The sidebar's module entries also need the business's own modules.
        void revalidateReads('/api/vendor/businesses');
        setSaved(true);
        if (savedTimer.current) clearTimeout(savedTimer.current);
        savedTimer.current = setTimeout(() => setSaved(false), SAVED_MS);
      },
      failed: (error) => toastApiError(error, p.saveFailed),
    });
  };

  const form = useDirtyForm<Choice>(loaded, save, 'moduller', undefined, { level: 'business' });
  const { businessType: type, modules } = form.value;
  const name = (key: string) => featureLabel(key, t);
  const saving = write.isBusy();

  const chooseType = async (next: string) => {
    if (next === type) return;
    if (anyOn(modules)) {
      const yes = await confirmDialog({ title: p.typeChangeTitle, description: p.typeChangeQuestion, confirmText: p.goOn, cancelText: p.cancel });
      if (!yes) return;
    }
    form.setValue((v) => ({ businessType: next, modules: fullSwitches(keepForType(v.modules, next)) }));
  };

  const toggle = async (key: string) => {
    if (modules[key] !== true) {
      if (moduleStatus(key, modules, features, type).kind === 'off') {
        form.setValue((v) => ({ ...v, modules: { ...v.modules, [key]: true } }));
      }
      return;
    }
    const dependants = dependantsOf(key, modules, type);
    if (dependants.length > 0) {
      const yes = await confirmDialog({
        title: fill(p.cascade, { parent: name(key), list: dependants.map(name).join(', ') }),
        confirmText: p.close,
        cancelText: p.cancel,
        destructive: true,
      });
      if (!yes) return;
    }
    form.setValue((v) => ({ ...v, modules: fullSwitches(switchedOff(v.modules, key, v.businessType)) }));
  };

  if (!businessId) {
    return (
      <PageBody testId="modules-page">
        <NoBusiness text={t.dashboard.selectBusiness} />
      </PageBody>
    );
  }

  const shown = modulesShown(type);
  const typeTitle = (k: string) => (p as Record<string, string>)[`type_${k}`] ?? k;
  return (
    <PageBody testId="modules-page">
      <div className="flex flex-wrap items-end justify-between gap-3">
        <div>
          <h1 className="text-xl font-semibold">{p.title}</h1>
          {fromRead && (
            <p className="text-sm text-muted-foreground" data-testid="stored-type">
              {`${p.yourType} ${typeTitle(fromRead.businessType)}`}
            </p>
          )}
        </div>
        <div className="flex items-center gap-3">
          {saved && (
            <span role="status" className="inline-flex items-center gap-1 text-sm font-medium text-emerald-700 dark:text-emerald-400">
              <Check className="h-4 w-4" aria-hidden />
              {p.saved}
            </span>
          )}
          <ActionButton variant="primary" busy={saving} disabled={!slug || !write.ready || saving} onClick={() => void form.save()}>
            {saving ? p.saving : p.save}
          </ActionButton>
        </div>
      </div>

      <ReadState read={read} compact={false}>
        {() => (
          <>
            <section className="card flex flex-col gap-3 p-4">
              <div>
                <h2 className="font-semibold">{p.typeSection}</h2>
                <p className="text-sm text-muted-foreground">{p.typeHint}</p>
              </div>
              <div className="grid gap-2 sm:grid-cols-2 lg:grid-cols-3 xl:grid-cols-4" role="group" aria-label={p.typeSection}>
                {businessTypes.map((k) => {
                  const on = k === type;
                  return (
                    <button
                      key={k}
                      type="button"
                      aria-pressed={on}
                      data-type={k}
                      onClick={() => void chooseType(k)}
                      className={`flex flex-col items-start rounded-lg border px-3 py-2 text-left transition-colors ${
                        on ? 'border-primary bg-primary/10 ring-1 ring-primary' : 'border-border hover:bg-muted dark:hover:bg-white/5'
                      }`}
                    >
                      <span className="text-sm font-medium">{typeTitle(k)}</span>
                      <span className="text-xs text-muted-foreground">{(p as Record<string, string>)[`desc_${k}`]}</span>
                    </button>
                  );
                })}
              </div>
            </section>

            <section className="card flex flex-col gap-2 p-4">
              <h2 className="font-semibold">{p.moduleSection}</h2>
              {shown.length === 0 ? (
                <p className="text-sm text-muted-foreground" data-testid="no-modules">{p.noModules}</p>
              ) : (
                <ul className="divide-y divide-border" data-testid="module-list">
                  {shown.map((key) => {
                    const status = moduleStatus(key, modules, features, type);
                    const line =
                      status.kind === 'platformOff'
                        ? p.platformOff
                        : status.kind === 'blocked'
                          ? fill(p.needsParent, { parent: status.missing.map(name).join(' / ') })
                          : status.kind === 'on'
                            ? p.on
                            : p.off;
                    const on = status.kind === 'on';
                    const disabled = status.kind === 'platformOff' || status.kind === 'blocked';
                    return (
                      <li key={key} className="flex items-center gap-3 py-2.5" data-module={key}>
                        <div className="min-w-0 flex-1">
                          <div className="text-sm font-medium">{name(key)}</div>
                          <div className={`text-xs ${status.kind === 'blocked' ? 'text-amber-700 dark:text-amber-400' : 'text-muted-foreground'}`} data-testid="module-status">
                            {line}
                          </div>
                        </div>
                        <Toggle on={on} label={name(key)} showLabel={false} disabled={disabled} onChange={() => void toggle(key)} />
                      </li>
                    );
                  })}
                </ul>
              )}
            </section>
          </>
        )}
      </ReadState>
    </PageBody>
  );
}
