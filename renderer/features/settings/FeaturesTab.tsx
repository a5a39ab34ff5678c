// Feature switches of the business or branch, with their dependencies.
import Toggle from '@/components/kit/Toggle';
import { confirmDialog } from '@/components/kit/confirmDialog';
import { usePageTexts } from '@/lib/pageTexts';
import { dependencyReason, switchOffPlan } from '@/features/settings/settings';
import { useStore } from '@/lib/store';
import featureTexts, { addonFeatures, addonIcons, featureGroups } from './featureTexts';
import texts from './texts';

type Rec = Record<string, unknown>;

export default function FeaturesTab({ features, onChange }: { features: Rec; onChange: (next: Rec) => void }) {
  const { p, t } = usePageTexts(texts);
  const { p: f } = usePageTexts(featureTexts);
  const modules = useStore((s) => s.modules) as Rec;
  const type = useStore((s) => s.businessType);
  const nameOf = (key: string) =>
    (t.featureNames as Record<string, string>)[key] ?? (t.modules as Record<string, string>)[key] ?? key;
  const reasonOf = (key: string) => dependencyReason(key, features, modules ?? {}, type, nameOf, p.needsFirst);

  const toggle = async (key: string, on: boolean) => {
    if (on) {
      if (reasonOf(key)) return;
      onChange({ ...features, [key]: true });
      return;
    }
    const { dependants, next } = switchOffPlan(key, features, modules ?? {}, type);
    if (dependants.length) {
      const yes = await confirmDialog({
        title: nameOf(key),
        description: p.turnsOffToo.replace('{parent}', nameOf(key)).replace('{list}', dependants.map(nameOf).join(', ')),
        confirmText: p.turnOff,
        cancelText: p.cancel,
        destructive: true,
      });
      if (!yes) return;
    }
    onChange(next);
  };

  const reasonFor = (key: string) => (features[key] === true ? null : reasonOf(key));

  // The reason sits under the description: beside the switch a long one ran over the feature's name.
  const reasonLine = (key: string) => {
    const reason = reasonFor(key);
    return reason ? <p className="mt-0.5 text-xs text-amber-700 dark:text-amber-300" data-testid={`reason-${key}`}>{reason}</p> : null;
  };

  const switchFor = (key: string, label: string) => (
    <div className="flex shrink-0 items-center">
      <Toggle on={features[key] === true} onChange={(v) => void toggle(key, v)} label={label} showLabel={false} disabled={!!reasonFor(key)} testId={`switch-${key}`} />
    </div>
  );

  if (Object.keys(features).length === 0) {
    return (
      <section className="card p-4">
        <h2 className="font-semibold">{p.featuresTitle}</h2>
        <p className="text-sm text-muted-foreground">{p.noFeatures}</p>
      </section>
    );
  }
  return (
    <div className="flex flex-col gap-4" data-testid="features-tab">
      <section className="card flex flex-col gap-3 p-4">
        <div>
          <h2 className="font-semibold">{p.addons}</h2>
          <p className="text-sm text-muted-foreground">{p.addonsHint}</p>
        </div>
        <div className="grid gap-3 md:grid-cols-2">
          {addonFeatures.map((key) => {
            const Icon = addonIcons[key];
            return (
              <div key={key} className="flex items-start gap-3 rounded-lg border border-border p-3">
                <Icon size={18} className="mt-0.5 shrink-0 text-primary" aria-hidden />
                <div className="min-w-0 flex-1">
                  <div className="text-sm font-medium">{f[key]}</div>
                  <p className="line-clamp-2 text-xs text-muted-foreground">{f[`${key}_d`]}</p>
                  {reasonLine(key)}
                </div>
                {switchFor(key, f[key])}
              </div>
            );
          })}
        </div>
      </section>
      {featureGroups.map((g) => (
        <section key={g.key} className="card flex flex-col gap-2 p-4">
          <div>
            <h2 className="font-semibold">{f[g.key]}</h2>
            <p className="text-sm text-muted-foreground">{f[`${g.key}_d`]}</p>
          </div>
          <div className="divide-y divide-border">
            {g.items.filter((key) => key in features).map((key) => (
              <div key={key} className="flex items-center justify-between gap-3 py-2">
                <div className="min-w-0">
                  <div className="text-sm font-medium">{f[key]}</div>
                  <p className="text-xs text-muted-foreground">{f[`${key}_d`]}</p>
                  {reasonLine(key)}
                </div>
                {switchFor(key, f[key])}
              </div>
            ))}
          </div>
        </section>
      ))}
    </div>
  );
}
