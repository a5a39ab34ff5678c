// One campaign: its state, discount, dates, scope, usage and switch.
import { Pencil, Trash2, UserCheck } from '@/lib/pageIcons';
import Toggle from '@/components/kit/Toggle';
import { campaignState, dottedDate, percentText } from '@/features/campaigns/campaigns';
import type { Campaign } from '@/features/campaigns/answer';
import { storedNumber } from '@/lib/amount';
import { formatMoney } from '@/lib/dates';
import { usePageTexts } from '@/lib/pageTexts';
import { localName } from '@/lib/serviceText';
import { countText } from '@/lib/plural';
import { TONE_CLASSES } from '@/lib/status';
import { campaignTexts } from './texts';

const STATES = {
  active: { key: 'stateActive', tone: 'green' },
  upcoming: { key: 'stateUpcoming', tone: 'blue' },
  expired: { key: 'stateExpired', tone: 'grey' },
  paused: { key: 'statePaused', tone: 'amber' },
} as const;

const SCOPES = { all: 'scopeAll', products: 'scopeProducts', services: 'scopeServices' } as const;

export default function CampaignCard({
  campaign: c,
  canEdit,
  busy,
  now,
  onToggle,
  onEdit,
  onDelete,
}: {
  campaign: Campaign;
  canEdit: boolean;
  busy: boolean;
  now: Date;
  onToggle: () => void;
  onEdit: () => void;
  onDelete: () => void;
}) {
  const { p, language } = usePageTexts(campaignTexts);
  const state = campaignState(c, now);
  const look = STATES[state];
  const discount = c.discountType === 'fixed' ? formatMoney(c.discountValue ?? 0, language) : percentText(c.discountValue, language);
  const used = storedNumber(c.usageCount) ?? 0;
  const limit = storedNumber(c.maxUsageCount);
  // "1 use", "3/200 uses": the word agrees with the limit when there is one, else with the count.
  const figure = limit === null ? '{n}' : `${used}/{n}`;
  const usage = countText(language, limit ?? used, { one: `${figure} ${p.usageOne}`, other: `${figure} ${p.usage}` });
  const scope = SCOPES[(c.appliesTo ?? 'all') as keyof typeof SCOPES] ?? 'scopeAll';
  const on = c.isActive === true;
  return (
    <li className="card flex flex-col gap-2 p-4" data-campaign-id={c.campaignId} data-state={state}>
      <div className="flex items-start gap-3">
        <div className="min-w-0 flex-1">
          <h3 className="break-words font-semibold">{localName(c.name, language)}</h3>
          {c.description && <p className="break-words text-sm text-muted-foreground">{c.description}</p>}
        </div>
        <span className={`inline-flex shrink-0 items-center whitespace-nowrap rounded-full border px-2 py-0.5 text-xs font-medium ${TONE_CLASSES[look.tone]}`} data-testid="campaign-state">
          {p[look.key]}
        </span>
      </div>
      <div className="flex flex-wrap items-center gap-x-4 gap-y-1 text-sm">
        <span className="font-semibold text-primary" data-testid="campaign-discount">{`${discount} ${p.discount}`}</span>
        {typeof c.minOrderAmount === 'number' && c.minOrderAmount > 0 && (
          <span className="text-muted-foreground">{`${p.minPrefix}${formatMoney(c.minOrderAmount, language)}`}</span>
        )}
        <span className="text-muted-foreground" data-testid="campaign-dates">{[dottedDate(c.startDate), dottedDate(c.endDate)].join(' – ')}</span>
        <span className="text-muted-foreground">{p[scope]}</span>
        <span className="text-muted-foreground" data-testid="campaign-usage">{usage}</span>
      </div>
      {c.couponType === 'none' && <p className="text-xs text-amber-700 dark:text-amber-400">{p.hidden}</p>}
      {c.assignedToUserId && (
        <p className="inline-flex items-center gap-1 text-xs text-muted-foreground">
          <UserCheck className="h-3.5 w-3.5" aria-hidden />
          {`${p.personalPrefix} ${c.assignedToUserName || p.userFallback}`}
        </p>
      )}
      <div className="mt-1 flex items-center gap-2">
        <Toggle
          on={on}
          label={localName(c.name, language)}
          text={on ? p.switchOn : p.switchOff}
          disabled={!canEdit || state === 'expired' || busy}
          onChange={onToggle}
          testId="campaign-switch"
        />
        {canEdit && (
          <div className="ml-auto flex gap-1">
            <button type="button" className="btn-ghost !h-8 !px-2" disabled={busy} onClick={onEdit} aria-label={p.edit} title={p.edit}>
              <Pencil className="h-4 w-4" aria-hidden />
            </button>
            <button type="button" className="btn-ghost !h-8 !px-2 text-destructive" disabled={busy} onClick={onDelete} aria-label={p.remove} title={p.remove}>
              <Trash2 className="h-4 w-4" aria-hidden />
            </button>
          </div>
        )}
      </div>
    </li>
  );
}
