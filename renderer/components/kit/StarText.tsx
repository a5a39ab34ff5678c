// Text whose star characters ("⭐", "★") are drawn as an icon: the panel ships
// only Inter, and a machine without an emoji font shows those as empty boxes.
import { Star } from '@/lib/frameIcons';
import { Fragment } from 'react';

export default function StarText({ text }: { text: string }) {
  const parts = text.split(/(\u2b50|\u2605)/);
  return (
    <>
      {parts.map((part, i) =>
        part === '\u2b50' || part === '\u2605' ? (
          <Star key={i} role="img" aria-label={part} data-star className="inline-block h-[1em] w-[1em] fill-amber-400 align-[-0.125em] text-amber-400" />
        ) : (
          <Fragment key={i}>{part}</Fragment>
        ),
      )}
    </>
  );
}
