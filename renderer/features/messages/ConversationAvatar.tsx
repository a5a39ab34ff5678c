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
  const showImage = address !== null && failed !== address;
  // The initials sit under the picture: a picture that fails before its handler
  // runs (a restored page) or loads empty still leaves them readable.
  return (
    <span
      className="relative flex h-9 w-9 shrink-0 items-center justify-center overflow-hidden rounded-full bg-primary/15 text-xs font-semibold text-primary"
      data-initials={initials}
      data-avatar={showImage ? 'image' : 'initials'}
    >
      {initials}
      {showImage && (
        <img
          src={address}
          alt=""
          className="absolute inset-0 h-full w-full object-cover"
          onError={() => setFailed(address)}
          onLoad={(e) => {
            if (e.currentTarget.naturalWidth === 0) setFailed(address);
          }}
        />
      )}
    </span>
  );
}
