// Filter tabs and chips with their counts, count badges and the search box.
import { Search, X } from '@/lib/frameIcons';
import PageTabs from '@/components/PageTabs';
import { badgeText, countText } from '@/lib/badge';
import { useTexts } from '@/lib/texts';

// Room for two digits in every badge, the dash of a count not known yet included:
// a count up to 99 arriving moves nothing after it.
const BADGE_BOX = 'inline-flex min-w-5 items-center justify-center rounded-full px-[3px] text-[11px] font-semibold leading-5 tabular-nums';

/** A count on a tab or chip: "99+" above 99, dimmed at 0. */
export function CountBadge({ count, hideZero = false, tone = 'muted' }: { count: number; hideZero?: boolean; tone?: 'muted' | 'alert' }) {
  const text = hideZero ? badgeText(count) : countText(count);
  if (text === null) return null;
  const zero = text === '0';
  const colours =
    tone === 'alert' ? 'bg-red-600 text-white' : 'bg-muted text-foreground dark:bg-white/10';
  return (
    <span
      data-count={text}
      className={`${BADGE_BOX} ${colours} ${zero ? 'opacity-40' : ''}`}
    >
      {text}
    </span>
  );
}

export interface FilterItem {
  value: string;
  label: string;
  /** null: a count not known yet (its read has not answered), drawn as a dash in the badge's place. */
  count?: number | null;
  onboardingId?: string;
}

/**
 * Holds a count's place with a dash until its read answers, so that the tabs
 * and chips after it do not move under a click when the count arrives.
 */
function PendingCountBadge() {
  return (
    <span data-count-pending="" aria-hidden className={`${BADGE_BOX} bg-muted opacity-40 dark:bg-white/10`}>
      –
    </span>
  );
}

const badgeOf = (count: number | null | undefined) => (count === undefined ? undefined : count === null ? <PendingCountBadge /> : <CountBadge count={count} />);

/** Tabs of a page's list; a tab with a count shows it. */
export function FilterTabs({
  items,
  value,
  onChange,
  idPrefix,
  className,
  overflowLabel,
}: {
  items: FilterItem[];
  value: string;
  onChange: (value: string) => void;
  idPrefix?: string;
  className?: string;
  /** The button that lists every tab when they don't fit; a page whose first tab is "All" names it otherwise. */
  overflowLabel?: string;
}) {
  return (
    <PageTabs
      items={items.map((i) => ({
        value: i.value,
        label: i.label,
        onboardingId: i.onboardingId,
        badge: badgeOf(i.count),
      }))}
      value={value}
      onValueChange={onChange}
      idPrefix={idPrefix}
      className={className}
      allTabsLabel={overflowLabel}
    />
  );
}

/** A row of toggle chips; one is chosen. */
export function FilterChips({ items, value, onChange, label }: { items: FilterItem[]; value: string; onChange: (value: string) => void; label?: string }) {
  return (
    <div role="group" aria-label={label} className="flex flex-wrap gap-2">
      {items.map((i) => {
        const on = i.value === value;
        return (
          <button
            key={i.value}
            type="button"
            aria-pressed={on}
            data-value={i.value}
            className={`inline-flex items-center gap-1.5 rounded-full border px-3 py-1 text-sm ${
              on ? 'border-primary bg-primary text-primary-foreground' : 'border-border bg-card hover:bg-muted'
            }`}
            onClick={() => onChange(i.value)}
          >
            {i.label}
            {badgeOf(i.count)}
          </button>
        );
      })}
    </div>
  );
}

export function SearchBox({
  value,
  onChange,
  placeholder,
  className = '',
  testId,
}: {
  value: string;
  onChange: (value: string) => void;
  placeholder: string;
  className?: string;
  testId?: string;
}) {
  const { t } = useTexts();
  return (
    <div className={`relative ${className}`}>
      <Search className="pointer-events-none absolute left-2.5 top-1/2 h-4 w-4 -translate-y-1/2 text-muted-foreground" aria-hidden />
      <input
        type="search"
        className="input !pl-8 !pr-8"
        value={value}
        placeholder={placeholder}
        aria-label={placeholder}
        data-testid={testId}
        onChange={(e) => onChange(e.target.value)}
      />
      {value !== '' && (
        <button
          type="button"
          className="absolute right-1.5 top-1/2 -translate-y-1/2 rounded p-1 text-muted-foreground hover:bg-muted"
          aria-label={t.ui.clearSearch}
          onClick={() => onChange('')}
        >
          <X className="h-3.5 w-3.5" aria-hidden />
        </button>
      )}
    </div>
  );
}
