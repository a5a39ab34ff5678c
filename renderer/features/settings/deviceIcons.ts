import { Globe, Monitor, Smartphone, type LucideIcon } from 'lucide-react';
import { Laptop } from '@/lib/pageIcons';
import type { KindIcon } from '@/features/settings/settings-devices';

export const DEVICE_ICONS: Record<KindIcon, LucideIcon> = { globe: Globe, laptop: Laptop, phone: Smartphone, monitor: Monitor };
