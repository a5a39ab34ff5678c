import { useEffect, useState, type ReactNode } from 'react';
import BrandLogo from './BrandLogo';
import UpdateNotifier from './UpdateNotifier';
import { confirmPendingPatch, runStartup, type SplashPhase } from '@/lib/app-update';
import { fill } from '@/lib/i18n';
import { useTexts } from '@/lib/texts';

/**
 * Holds the panel back while the start-up update check runs (at most a few
 * seconds) and while an offered program update downloads and installs. Once
 * done, shows the panel with the update notifier and the patch confirmation.
 */
export default function StartupSplash({ children }: { children: ReactNode }) {
  const { t } = useTexts();
  const [phase, setPhase] = useState<SplashPhase>({ kind: 'checking' });
  useEffect(() => {
    let mounted = true;
    void runStartup((next) => {
      if (mounted) setPhase(next);
    });
    return () => {
      mounted = false;
    };
  }, []);

  if (phase === 'done') {
    return (
      <>
        {children}
        <UpdateNotifier />
        <PatchConfirmation />
      </>
    );
  }

  const percent = phase.kind === 'downloading' ? Math.round(phase.percent) : null;
  const text =
    phase.kind === 'checking'
      ? t.updater.checking
      : phase.kind === 'downloading'
        ? fill(t.updater.splashDownloading, { percent: percent ?? 0 })
        : t.updater.splashInstalling;
  return (
    <div
      className="flex h-full flex-col items-center justify-center gap-4"
      data-testid="startup-splash"
      data-phase={phase.kind}
    >
      <BrandLogo size={72} />
      <p className="text-sm text-muted-foreground" role="status">
        {text}
      </p>
      <div className="h-1 w-56 overflow-hidden rounded-full bg-muted">
        <div
          className={`h-full rounded-full bg-primary ${phase.kind === 'checking' ? 'animate-pulse opacity-40' : ''}`}
          style={{ width: percent === null ? '100%' : `${percent}%` }}
        />
      </div>
    </div>
  );
}

function PatchConfirmation() {
  useEffect(() => confirmPendingPatch(), []);
  return null;
}
