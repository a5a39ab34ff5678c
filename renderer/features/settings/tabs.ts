// The settings page's tabs, in the order the strip shows them.
import { Globe, Images, MonitorSmartphone, type LucideIcon } from 'lucide-react';
import { CreditCard, Info, Star, Store } from '@/lib/frameIcons';
import { Clock } from '@/lib/pageIcons';

export const settingsTabs = ['general', 'hours', 'features', 'payment', 'gallery', 'reviews', 'active-devices', 'about'] as const;
export type SettingsTab = (typeof settingsTabs)[number];

export const tabIcons: Record<SettingsTab, LucideIcon> = {
  general: Store,
  hours: Clock,
  features: Globe,
  payment: CreditCard,
  gallery: Images,
  reviews: Star,
  'active-devices': MonitorSmartphone,
  about: Info,
};

/** Tabs whose values the save bar saves. */
export const savingTabs: ReadonlySet<SettingsTab> = new Set(['general', 'hours', 'features', 'payment', 'gallery']);
