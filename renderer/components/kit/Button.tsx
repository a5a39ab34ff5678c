// A button that shows a spinner and stays disabled while its request runs.
import type { LucideIcon } from 'lucide-react';
import { Loader2 } from '@/lib/frameIcons';
import type { ButtonHTMLAttributes, ReactNode } from 'react';

type Variant = 'primary' | 'secondary' | 'ghost' | 'danger';

export interface ActionButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: Variant;
  busy?: boolean;
  icon?: LucideIcon;
  small?: boolean;
  children?: ReactNode;
}

export function ActionButton({
  variant = 'secondary',
  busy = false,
  icon: Icon,
  small = false,
  disabled,
  className = '',
  children,
  type = 'button',
  ...rest
}: ActionButtonProps) {
  return (
    <button
      type={type}
      className={`btn-${variant} ${small ? '!h-8 !px-2.5 !text-xs' : ''} ${className}`}
      disabled={disabled || busy}
      aria-busy={busy || undefined}
      {...rest}
    >
      {busy ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden /> : Icon ? <Icon className="h-4 w-4" aria-hidden /> : null}
      {children}
    </button>
  );
}
