// The settings page: one strip of tabs over the selected business or branch.
import { useState, type ReactNode } from 'react';
import PageTabs, { tabPanelProps } from '@/components/PageTabs';
import { PageBody } from '@/components/kit/PageFrame';
import { usePageTexts } from '@/lib/pageTexts';
import { useStore } from '@/lib/store';
import AboutTab from './settings/AboutTab';
import DevicesTab from './settings/DevicesTab';
import ReviewsTab from './settings/ReviewsTab';
import { settingsTabs, tabIcons, type SettingsTab } from './settings/tabs';
import tabTexts from './settings/tabTexts';

const ID_PREFIX = 'ayarlar';

export default function SettingsPage() {
  const { p } = usePageTexts(tabTexts);
  const pending = useStore((s) => s.pendingSettingsTab);
  const [tab, setTab] = useState<SettingsTab>(pending === 'active-devices' ? 'active-devices' : 'general');
  // A panel is made the first time its tab is chosen and then kept, hidden.
  const [opened, setOpened] = useState<ReadonlySet<SettingsTab>>(() => new Set([tab]));
  const choose = (next: string) => {
    const key = next as SettingsTab;
    setTab(key);
    setOpened((o) => (o.has(key) ? o : new Set(o).add(key)));
  };

  const panel = (key: SettingsTab): ReactNode => {
    switch (key) {
      case 'reviews':
        return <ReviewsTab />;
      case 'active-devices':
        return <DevicesTab />;
      case 'about':
        return <AboutTab />;
      default:
        return <h2 className="text-lg font-semibold">{p[key]}</h2>;
    }
  };

  return (
    <PageBody testId="settings-page">
      <PageTabs
        items={settingsTabs.map((key) => ({ value: key, label: p[key], icon: tabIcons[key] }))}
        value={tab}
        onValueChange={choose}
        idPrefix={ID_PREFIX}
        sticky
        stickyVariant="panel"
        fullBleed
      />
      {settingsTabs.filter((key) => opened.has(key)).map((key) => (
        <div key={key} {...tabPanelProps(ID_PREFIX, key)} hidden={key !== tab}>
          {panel(key)}
        </div>
      ))}
    </PageBody>
  );
}
