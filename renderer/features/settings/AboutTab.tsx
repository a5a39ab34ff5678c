// The program's version, the manual update check and the widget window.
import { PanelTop } from 'lucide-react';
import { Download } from '@/lib/frameIcons';
import { useEffect, useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import { getDesktopBridge } from '@/lib/desktop';
import { fill } from '@/lib/i18n';
import { usePageTexts } from '@/lib/pageTexts';
import texts from './aboutTexts';

export default function AboutTab() {
  const { p, t } = usePageTexts(texts);
  const [version, setVersion] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    getDesktopBridge()
      ?.invoke('app:version')
      .then((v) => {
        if (live && typeof v === 'string' && v) setVersion(v);
      })
      .catch(() => {});
    return () => {
      live = false;
    };
  }, []);

  const checkUpdates = () => void getDesktopBridge()?.emit('desktop:check-updates').catch(() => {});
  const toggleWidget = () => void getDesktopBridge()?.invoke('widget:toggle').catch(() => {});

  return (
    <section className="card flex flex-col gap-4 p-4" data-testid="about-tab">
      <div className="flex items-center gap-3">
        <img src="/logo.png" alt="" width={48} height={48} className="h-12 w-12 rounded-xl bg-white object-contain p-1" />
        <div>
          <h2 className="text-lg font-semibold">{p.product}</h2>
          <p className="text-sm text-muted-foreground" data-testid="about-version">
            {fill(p.version, { version: version ?? '—' })}
          </p>
        </div>
      </div>
      <div className="flex flex-wrap gap-2">
        <ActionButton icon={Download} onClick={checkUpdates}>
          {t.tray.checkUpdates}
        </ActionButton>
        <ActionButton icon={PanelTop} onClick={toggleWidget}>
          {t.tray.widget}
        </ActionButton>
      </div>
    </section>
  );
}
