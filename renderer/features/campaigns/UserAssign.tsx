// Assigning a campaign to one customer: a search 300 ms after typing stops,
// once at least two characters are typed.
import { X } from '@/lib/frameIcons';
import { UserCheck } from '@/lib/pageIcons';
import { useEffect, useState } from 'react';
import { useApi } from '@/lib/api';
import { USER_SEARCH_DELAY_MS, userSearchPath } from '@/features/campaigns/campaigns';
import { FoundUsersAnswer, type FoundUser } from '@/features/campaigns/answer';
import { usePageTexts } from '@/lib/pageTexts';
import { campaignTexts } from './texts';
import { ReadFailureLine } from '@/components/kit/PageFrame';

export default function UserAssign({
  assignedName,
  assigned,
  onPick,
  onClear,
}: {
  assignedName: string | null;
  assigned: boolean;
  onPick: (user: FoundUser) => void;
  onClear: () => void;
}) {
  const { p } = usePageTexts(campaignTexts);
  const [text, setText] = useState('');
  // The text searched for: it follows the typed text once typing stops.
  const [asked, setAsked] = useState('');
  useEffect(() => {
    const timer = setTimeout(() => setAsked(text), USER_SEARCH_DELAY_MS);
    return () => clearTimeout(timer);
  }, [text]);
  const path = userSearchPath(text) === null ? null : userSearchPath(asked);
  const search = useApi(path, { schema: FoundUsersAnswer });

  if (assigned) {
    return (
      <div className="flex items-center gap-2 rounded-md border border-emerald-300 bg-emerald-50 px-3 py-2 text-sm text-emerald-800 dark:border-emerald-800 dark:bg-emerald-950 dark:text-emerald-300" data-testid="assigned-user">
        <UserCheck className="h-4 w-4 shrink-0" aria-hidden />
        <span className="min-w-0 flex-1 truncate">{`${p.assigned}: ${assignedName ?? p.userFallback}`}</span>
        <button type="button" className="rounded p-1 hover:bg-emerald-100 dark:hover:bg-emerald-900" aria-label={p.unassign} onClick={onClear}>
          <X className="h-3.5 w-3.5" aria-hidden />
        </button>
      </div>
    );
  }
  return (
    <div className="flex flex-col gap-1">
      <input className="input" value={text} placeholder={p.userPlaceholder} aria-label={p.userPlaceholder} onChange={(e) => setText(e.target.value)} data-testid="user-search" />
      {search.status === 'error' ? (
        <ReadFailureLine text={p.failed} onRetry={search.retry} testId="user-search-error" />
      ) : (
        search.status === 'ok' &&
        (search.data.length === 0 ? (
          <p className="text-xs text-muted-foreground">{p.noUser}</p>
        ) : (
          <ul className="max-h-40 overflow-y-auto rounded-md border border-border text-sm" data-testid="user-results">
            {search.data.map((u) => (
              <li key={u.id}>
                <button
                  type="button"
                  className="flex w-full flex-col items-start px-3 py-1.5 text-left hover:bg-muted"
                  onClick={() => {
                    onPick(u);
                    setText('');
                  }}
                >
                  <span className="font-medium">{u.name ?? u.id}</span>
                  <span className="text-xs text-muted-foreground">{u.phone || u.email || ''}</span>
                </button>
              </li>
            ))}
          </ul>
        ))
      )}
    </div>
  );
}
