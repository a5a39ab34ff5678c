// A table's QR code: drawn on demand by the QR library (loaded only when a
// dialog opens), with the chosen logo when it loads in time; downloadable as
// PNG and its link copyable.
import { Copy, Download } from '@/lib/frameIcons';
import { useEffect, useRef, useState } from 'react';
import { ActionButton } from '@/components/kit/Button';
import ModalDialog from '@/components/ModalDialog';
import { usePageTexts } from '@/lib/pageTexts';
import { LOGO_TIMEOUT_MS, qrFileName, qrOptions, type QrStyle } from '@/features/qr-menu/tables';
import { showToast } from '@/lib/toast';
import { qrMenuTexts } from './texts';

type Drawer = { append(el: HTMLElement): void; download(o: { name: string; extension: 'png' }): Promise<void> };
type Failure = 'library' | 'draw' | null;

/** Loads an image for the drawing; false when it fails or takes longer than 6 s. */
function loadsInTime(src: string): Promise<boolean> {
  return new Promise((resolve) => {
    const img = new Image();
    const timer = setTimeout(() => done(false), LOGO_TIMEOUT_MS);
    function done(ok: boolean) {
      clearTimeout(timer);
      img.onload = img.onerror = null;
      resolve(ok);
    }
    img.crossOrigin = 'anonymous';
    img.onload = () => done(true);
    img.onerror = () => done(false);
    img.src = src;
  });
}

export interface QrTarget {
  tableName: string;
  link: string;
}

export default function QrDialog({
  target,
  styled,
  style,
  logoUrl,
  onClose,
  onCopyLink,
}: {
  target: QrTarget | null;
  styled: boolean;
  style: QrStyle;
  /** The chosen logo's address; null without a logo. */
  logoUrl: string | null;
  onClose: () => void;
  onCopyLink: (link: string) => void;
}) {
  const { p } = usePageTexts(qrMenuTexts);
  const box = useRef<HTMLDivElement>(null);
  const drawer = useRef<Drawer | null>(null);
  const [failure, setFailure] = useState<Failure>(null);
  const [drawn, setDrawn] = useState<'logo' | 'plain' | null>(null);
  const texts = useRef(p);
  texts.current = p;

  const link = target?.link ?? null;
  const styleKey = JSON.stringify(style);
  useEffect(() => {
    const el = box.current;
    if (!link || !el) return;
    let cancelled = false;
    setFailure(null);
    setDrawn(null);
    drawer.current = null;
    void (async () => {
      let QRCodeStyling: new (o: unknown) => Drawer;
      try {
        QRCodeStyling = (await import('qr-code-styling')).default as unknown as typeof QRCodeStyling;
      } catch (error) {
        console.error('[QrMenuPage] QR library load error:', error);
        if (!cancelled) setFailure('library');
        return;
      }
      let logo: string | null = null;
      if (styled && logoUrl) {
        if (await loadsInTime(logoUrl)) logo = logoUrl;
        else if (!cancelled) showToast(`${texts.current.logoFailedTitle}: ${texts.current.logoFailed}`, { tone: 'error' });
      }
      if (cancelled) return;
      try {
        const qr = new QRCodeStyling(qrOptions(link, styled, JSON.parse(styleKey) as QrStyle, logo));
        el.replaceChildren();
        qr.append(el);
        drawer.current = qr;
        setDrawn(logo ? 'logo' : 'plain');
      } catch (error) {
        console.error('[QrMenuPage] QR draw error:', error);
        setFailure('draw');
      }
    })();
    return () => {
      cancelled = true;
      el.replaceChildren();
    };
  }, [link, styled, styleKey, logoUrl]);

  const download = () => {
    if (!drawer.current || !target) return;
    const name = qrFileName(target.tableName).replace(/\.png$/, '');
    drawer.current.download({ name, extension: 'png' }).catch((error) => console.error('[QrMenuPage] QR download error:', error));
  };

  return (
    <ModalDialog open={target !== null} onClose={onClose} testId="qr-dialog" className="max-w-md">
      {target && (
        <div className="flex flex-col items-center gap-3">
          <h2 className="min-w-0 max-w-full self-start text-lg font-semibold [overflow-wrap:anywhere]">{p.qrTitle({ table: target.tableName })}</h2>
          {failure && (
            <div role="alert" className="flex flex-col gap-1 text-center text-sm">
              <p className="text-destructive">{failure === 'library' ? p.qrLibraryMissing : p.qrDrawFailed}</p>
              <p className="text-muted-foreground [overflow-wrap:anywhere]" data-testid="qr-link-text">{target.link}</p>
            </div>
          )}
          {/* Stays mounted after a failure, so the next table's code can be drawn in it. */}
          <div
            ref={box}
            role="img"
            aria-label={p.qrPicture}
            data-testid="qr-drawing"
            data-drawn={drawn ?? undefined}
            hidden={failure !== null}
            className="flex min-h-40 min-w-40 items-center justify-center rounded-md bg-white p-1 [&_canvas]:max-w-full"
          />
          <div className="flex gap-2">
            <ActionButton variant="primary" icon={Download} disabled={drawn === null} onClick={download}>
              {p.download}
            </ActionButton>
            <ActionButton icon={Copy} onClick={() => onCopyLink(target.link)}>
              {p.copyLink}
            </ActionButton>
          </div>
          <p className="text-center text-xs text-muted-foreground">{p.qrHint}</p>
        </div>
      )}
    </ModalDialog>
  );
}
