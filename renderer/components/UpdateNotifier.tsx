import { AlertCircle, CheckCircle2, Download, Loader2, RefreshCw, X } from '@/lib/frameIcons';
import { useEffect, useRef, useState } from 'react';
import {
  CHECK_INTERVAL_MS,
  UpdateNotifier as Notifier,
  type NotifierCard,
} from '@/lib/app-update';
import { getDesktopBridge } from '@/lib/desktop';
import { fill } from '@/lib/i18n';
import { useTexts } from '@/lib/texts';

/** The update card at the bottom right: checks every half hour and on request. */
export default function UpdateNotifier() {
  const { t } = useTexts();
  const [card, setCard] = useState<NotifierCard | null>(null);
  const notifier = useRef<Notifier | null>(null);

  useEffect(() => {
    const n = new Notifier(setCard);
    notifier.current = n;
    void n.automaticCheck();
    const interval = setInterval(() => void n.automaticCheck(), CHECK_INTERVAL_MS);
    const off = getDesktopBridge()?.on('desktop:check-updates', () => void n.manualCheck());
    return () => {
      n.dispose();
      clearInterval(interval);
      off?.();
      notifier.current = null;
    };
  }, []);

  if (!card) return null;

  let title: string;
  let description: string | null = null;
  let button: string | null = null;
  let icon = <CheckCircle2 className="size-5 text-primary" aria-hidden />;
  let progress: number | null = null;
  switch (card.status) {
    case 'checking':
      title = t.updater.checking;
      icon = <Loader2 className="size-5 animate-spin text-primary" aria-hidden />;
      break;
    case 'downloading':
      progress = Math.round(card.progress);
      title = t.updater.downloading;
      description = fill(t.updater.downloadingDesc, { version: card.version, percent: progress });
      icon = <Loader2 className="size-5 animate-spin text-primary" aria-hidden />;
      break;
    case 'ready':
      title = t.updater.readyTitle;
      description = fill(t.updater.readyDesc, { version: card.version });
      button = t.updater.restartNow;
      icon = <Download className="size-5 text-primary" aria-hidden />;
      break;
    case 'ui-patch-ready':
      title = t.updater.uiPatchTitle;
      description = fill(t.updater.uiPatchDesc, { size: Math.max(1, Math.round(card.bytes / 1024)) });
      button = t.updater.reloadNow;
      icon = <RefreshCw className="size-5 text-primary" aria-hidden />;
      break;
    case 'error':
      title = t.updater.failed;
      description = card.unreachable ? t.common.actionFailed : card.detail;
      icon = (
        <span className="rounded-full bg-destructive p-0.5 text-destructive-foreground">
          <AlertCircle className="size-4" aria-hidden />
        </span>
      );
      break;
    case 'up-to-date':
      title = t.updater.upToDate;
      description = card.version ? fill(t.updater.version, { version: card.version }) : null;
      break;
  }

  return (
    <div
      role="status"
      data-testid="update-card"
      data-status={card.status}
      data-progress={progress ?? undefined}
      className="fixed bottom-5 right-5 z-[120] w-72 rounded-lg border border-border bg-card p-3 text-card-foreground shadow-lg"
    >
      <div className="flex items-start gap-3">
        <div className="mt-0.5 shrink-0">{icon}</div>
        <div className="min-w-0 flex-1">
          <p className="text-sm font-semibold">{title}</p>
          {description && <p className="mt-0.5 break-words text-xs text-muted-foreground">{description}</p>}
          {progress !== null && (
            <div className="mt-2 h-1 overflow-hidden rounded-full bg-muted">
              <div className="h-full rounded-full bg-primary" style={{ width: `${Math.max(4, progress)}%` }} />
            </div>
          )}
          {button && (
            <button
              type="button"
              className="btn-primary mt-2 px-3 py-1 text-xs"
              data-testid="update-card-action"
              onClick={() => void notifier.current?.press()}
            >
              {button}
            </button>
          )}
        </div>
        <button
          type="button"
          aria-label={t.ui.close}
          title={t.ui.close}
          className="shrink-0 rounded p-0.5 text-muted-foreground hover:bg-muted"
          onClick={() => notifier.current?.hide()}
        >
          <X className="size-4" aria-hidden />
        </button>
      </div>
    </div>
  );
}
