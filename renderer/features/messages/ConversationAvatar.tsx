// A conversation's picture, or its initials when it has none or it fails to load.
import { useState } from 'react';
import { resolveMediaUrl } from '@/lib/api';
import { avatarAddress, initialsOf, type Conversation } from '@/lib/messages';
import { useStore } from '@/lib/store';

export default function ConversationAvatar({ conversation }: { conversation: Conversation }) {
  const apiBase = useStore((s) => s.apiBaseUrl);
  const address = avatarAddress(conversation.other, apiBase, resolveMediaUrl);
  const [failed, setFailed] = useState<string | null>(null);
  const initials = initialsOf(conversation.other?.name);
  if (address && failed !== address) {
    return <img src={address} alt="" className="h-9 w-9 shrink-0 rounded-full object-cover" onError={() => setFailed(address)} />;
  }
  return (
    <span className="flex h-9 w-9 shrink-0 items-center justify-center rounded-full bg-primary/15 text-xs font-semibold text-primary" data-initials={initials}>
      {initials}
    </span>
  );
}
