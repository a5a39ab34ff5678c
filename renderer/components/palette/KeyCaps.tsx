import { keyCaps, type Platform } from '@/lib/shortcuts';

/** The caps of one key combination, each in its own key frame; nothing when the platform has none. */
export default function KeyCaps({ combo, platform, className = '' }: { combo: string; platform: Platform; className?: string }) {
  const caps = keyCaps(combo, platform);
  if (!caps) return null;
  return (
    <span className={`inline-flex items-center gap-1 ${className}`}>
      {caps.map((cap, i) => (
        <kbd
          key={i}
          className="inline-flex h-5 min-w-5 items-center justify-center rounded border border-border bg-muted px-1 font-sans text-[11px] font-medium leading-none text-muted-foreground"
        >
          {cap}
        </kbd>
      ))}
    </span>
  );
}
