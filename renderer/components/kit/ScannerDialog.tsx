// "Barkod Tara": reads a barcode with the camera or from a picture and hands
// the code over. The reader library loads only when the dialog is used.
import { ImageUp } from 'lucide-react';
import { Loader2, RefreshCw } from '@/lib/frameIcons';
import { Camera } from '@/lib/pageIcons';
import { useEffect, useRef, useState } from 'react';
import { loadCodeReader, type CodeReader } from '@/lib/codeReader';
import ModalDialog from '@/components/ModalDialog';
import { usePageTexts } from '@/lib/pageTexts';
import { scannerTexts } from './scannerTexts';

export const CAMERA_READER_ID = 'barcode-reader';
export const IMAGE_READER_ID = 'barcode-reader-img';
const START_DELAY_MS = 200;
const BACK_CAMERA = /back|rear|arka|environment/i;

type Mode = 'camera' | 'image';
type CameraState = 'starting' | 'running' | 'failed';

/** The failure's own text where it has one. */
export function cameraFailureText(err: unknown, fallback: string): string {
  if (typeof err === 'string' && err.trim()) return err.trim();
  const message = (err as { message?: unknown } | null)?.message;
  return typeof message === 'string' && message.trim() ? message.trim() : fallback;
}

export interface ScannerDialogProps {
  open: boolean;
  onClose: () => void;
  /** A code was read; the dialog closes itself after this. */
  onCode: (code: string) => void;
}

export default function ScannerDialog({ open, onClose, onCode }: ScannerDialogProps) {
  const { p } = usePageTexts(scannerTexts);
  const [mode, setMode] = useState<Mode>('camera');
  const [cameraState, setCameraState] = useState<CameraState>('starting');
  const [cameraError, setCameraError] = useState('');
  const [cameraCount, setCameraCount] = useState(0);
  const [turn, setTurn] = useState(0);
  const [reading, setReading] = useState(false);
  const [imageError, setImageError] = useState('');
  const scanner = useRef<CodeReader | null>(null);
  const cameras = useRef<{ id: string; label: string }[]>([]);
  const cameraIndex = useRef(-1);
  const live = useRef(0);
  const done = useRef(false);
  const latest = useRef({ onCode, onClose });
  latest.current = { onCode, onClose };

  const stopScanner = async () => {
    const s = scanner.current;
    scanner.current = null;
    if (s?.isScanning) await s.stop().catch(() => {});
  };

  const finish = (code: string) => {
    const text = code.trim();
    if (done.current || !text) return;
    done.current = true;
    void stopScanner();
    latest.current.onCode(text);
    latest.current.onClose();
  };

  useEffect(() => {
    if (open) {
      done.current = false;
      setMode('camera');
      setImageError('');
      cameraIndex.current = -1;
      cameras.current = [];
    }
  }, [open]);

  // One camera run per opening, mode and chosen camera.
  useEffect(() => {
    if (!open || mode !== 'camera') return;
    const mine = ++live.current;
    const current = () => live.current === mine;
    setCameraState('starting');
    setCameraError('');
    const start = async () => {
      await stopScanner();
      if (!current()) return;
      try {
        const Reader = await loadCodeReader();
        if (cameras.current.length === 0) cameras.current = await Reader.getCameras();
        if (!current()) return;
        const list = cameras.current;
        setCameraCount(list.length);
        if (list.length === 0) {
          setCameraError(p.noCamera);
          setCameraState('failed');
          return;
        }
        if (cameraIndex.current < 0 || cameraIndex.current >= list.length) {
          const back = list.findIndex((c) => BACK_CAMERA.test(c.label));
          cameraIndex.current = back >= 0 ? back : 0;
        }
        const reader = new Reader(CAMERA_READER_ID, { verbose: false });
        scanner.current = reader;
        await reader.start(
          list[cameraIndex.current].id,
          { fps: 10, qrbox: { width: 280, height: 160 }, aspectRatio: 1.5 },
          (text) => {
            if (current()) finish(text);
          },
          () => {},
        );
        if (!current()) {
          await reader.stop().catch(() => {});
          return;
        }
        setCameraState('running');
      } catch (err) {
        if (!current()) return;
        setCameraError(cameraFailureText(err, p.cameraFailed));
        setCameraState('failed');
      }
    };
    const timer = setTimeout(() => void start(), START_DELAY_MS);
    return () => {
      clearTimeout(timer);
      live.current += 1;
      void stopScanner();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the texts and the callbacks are read when needed; a language change needs no new camera run.
  }, [open, mode, turn]);

  const nextCamera = () => {
    if (cameras.current.length < 2) return;
    cameraIndex.current = (cameraIndex.current + 1) % cameras.current.length;
    setTurn((n) => n + 1);
  };

  const readImage = async (file: File | undefined) => {
    if (!file) return;
    setImageError('');
    setReading(true);
    try {
      const Reader = await loadCodeReader();
      const reader = new Reader(IMAGE_READER_ID, { verbose: false });
      const code = await reader.scanFile(file, false);
      try {
        reader.clear();
      } catch {
        // Nothing drawn to clear.
      }
      finish(code);
    } catch {
      setImageError(p.notFound);
    } finally {
      setReading(false);
    }
  };

  const tab = (value: Mode, label: string, Icon: typeof Camera) => (
    <button
      type="button"
      role="tab"
      aria-selected={mode === value}
      className={`inline-flex flex-1 items-center justify-center gap-1.5 rounded-md px-3 py-1.5 text-sm ${
        mode === value ? 'bg-card font-medium shadow-sm' : 'text-muted-foreground hover:text-foreground'
      }`}
      onClick={() => setMode(value)}
    >
      <Icon className="h-4 w-4" aria-hidden />
      {label}
    </button>
  );

  return (
    <ModalDialog open={open} onClose={onClose} title={p.title} testId="scanner-dialog">
      <h2 className="mb-3 text-lg font-semibold">{p.title}</h2>
      <div role="tablist" className="mb-3 flex gap-1 rounded-lg bg-muted p-1">
        {tab('camera', p.camera, Camera)}
        {tab('image', p.image, ImageUp)}
      </div>
      {mode === 'camera' ? (
        <div className="space-y-3 text-center">
          <div id={CAMERA_READER_ID} className={`mx-auto w-full overflow-hidden rounded-md ${cameraState === 'failed' ? 'hidden' : ''}`} />
          {cameraState === 'starting' && (
            <p className="flex items-center justify-center gap-2 text-sm text-muted-foreground" role="status">
              <Loader2 className="h-4 w-4 animate-spin" aria-hidden />
              {p.starting}
            </p>
          )}
          {cameraState === 'running' && <p className="text-sm text-muted-foreground">{p.hold}</p>}
          {cameraState === 'failed' && (
            <p role="alert" className="text-sm text-destructive" data-testid="scanner-error">
              {cameraError}
            </p>
          )}
          {cameraState === 'running' && cameraCount > 1 && (
            <button type="button" className="btn-secondary" onClick={nextCamera}>
              <RefreshCw className="h-4 w-4" aria-hidden />
              {p.switchCamera}
            </button>
          )}
        </div>
      ) : (
        <div className="space-y-3 text-center">
          <label className="flex cursor-pointer flex-col items-center gap-1 rounded-lg border-2 border-dashed border-border px-4 py-8 hover:bg-muted/50">
            <ImageUp className="h-7 w-7 text-muted-foreground" aria-hidden />
            <span className="text-sm font-medium">{p.pickImage}</span>
            <span className="text-xs text-muted-foreground">{p.imageFormats}</span>
            <input
              type="file"
              accept="image/png,image/jpeg,image/webp"
              className="sr-only"
              data-testid="scanner-file"
              disabled={reading}
              onChange={(e) => {
                const file = e.target.files?.[0];
                e.target.value = '';
                void readImage(file);
              }}
            />
          </label>
          <div id={IMAGE_READER_ID} className="hidden" />
          {reading && (
            <p className="flex items-center justify-center gap-2 text-sm text-muted-foreground" role="status">
              <Loader2 className="h-4 w-4 animate-spin" aria-hidden />
              {p.reading}
            </p>
          )}
          {imageError && (
            <p role="alert" className="text-sm text-destructive" data-testid="scanner-error">
              {imageError}
            </p>
          )}
        </div>
      )}
      <div className="mt-4 flex justify-end">
        <button type="button" className="btn-secondary" onClick={onClose}>
          {p.close}
        </button>
      </div>
    </ModalDialog>
  );
}
