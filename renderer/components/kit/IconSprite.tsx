// Icons a long list draws in every row. Each lucide icon is a tree of paths
// that React builds attribute by attribute; a list redraws dozens of rows at a
// keystroke, so the trees are drawn once as symbols and each row's icon is
// one <use> of its symbol, which the engine copies natively. Same paths, same
// strokes, the colour of the element it sits in.
import type { LucideIcon } from 'lucide-react';
import { useId, useMemo, type ReactElement } from 'react';

export interface IconSprite<N extends string> {
  /** The symbols; drawn once, beside the rows that refer to them. */
  sprite: ReactElement;
  /** The reference of one icon, for `SpriteIcon`. */
  href(name: N): string;
}

/** The icons of `icons` as symbols of their own, under an id no other sprite of the page has. */
export function useIconSprite<N extends string>(icons: Readonly<Record<N, LucideIcon>>): IconSprite<N> {
  // React's ids carry characters that a URL fragment would have to escape.
  const id = `icons-${useId().replace(/[^A-Za-z0-9_-]/g, '')}`;
  return useMemo(() => {
    const names = Object.keys(icons) as N[];
    const sprite = (
      <svg aria-hidden="true" width="0" height="0" style={{ position: 'absolute', width: 0, height: 0, overflow: 'hidden' }}>
        {names.map((name) => {
          const Icon: LucideIcon = icons[name];
          return (
            <symbol key={name} id={`${id}-${name}`} viewBox="0 0 24 24">
              <Icon />
            </symbol>
          );
        })}
      </svg>
    );
    return { sprite, href: (name: N) => `#${id}-${name}` };
  }, [id, icons]);
}

/** One icon of a sprite, sized by its class like the icon it stands for. */
export function SpriteIcon({ href, className }: { href: string; className: string }) {
  return (
    <svg className={className} viewBox="0 0 24 24" aria-hidden="true">
      <use href={href} />
    </svg>
  );
}
