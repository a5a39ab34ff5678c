// A customer's picture, or the initials of the name when there is none or it fails.
import { useState } from 'react';
import { resolveMediaUrl } from '@/lib/api';
import { initialsOf } from '@/features/customers/customers';

export default function CustomerAvatar({ name, avatar, large = false }: { name?: string | null; avatar?: string | null; large?: boolean }) {
  const address = resolveMediaUrl(avatar);
  const [failed, setFailed] = useState<string | null>(null);
  const size = large ? 'h-14 w-14 text-base' : 'h-9 w-9 text-xs';
  if (address && failed !== address) {
    return <img src={address} alt="" className={`${size} shrink-0 rounded-full object-cover`} onError={() => setFailed(address)} />;
  }
  const initials = initialsOf(name);
  return (
    <span className={`${size} flex shrink-0 items-center justify-center rounded-full bg-primary/15 font-semibold text-primary`} data-initials={initials}>
      {initials}
    </span>
  );
}
