import { useEffect, useRef, useState, type FormEvent } from 'react';
import { fill } from '@/lib/i18n';
import { useTexts } from '@/lib/texts';

export const QR_SIZE = 220;
export const QR_PANEL_SIZE = 160;

/** A QR picture of `value`; drawn once the drawing library has loaded. */
export function QrPicture({ value, size, label }: { value: string | null; size: number; label: string }) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const el = box.current;
    if (!el || !value) return;
    let cancelled = false;
    void import('qr-code-styling').then(({ default: QRCodeStyling }) => {
      if (cancelled) return;
      const qr = new QRCodeStyling({
        width: size,
        height: size,
        type: 'svg',
        data: value,
        margin: 8,
        qrOptions: { errorCorrectionLevel: 'M' },
        dotsOptions: { color: '#111827', type: 'rounded' },
        cornersSquareOptions: { color: '#111827', type: 'extra-rounded' },
        backgroundOptions: { color: '#ffffff' },
      });
      el.replaceChildren();
      qr.append(el);
    });
    return () => {
      cancelled = true;
      el.replaceChildren();
    };
  }, [value, size]);
  return (
    <div
      className="mx-auto flex items-center justify-center overflow-hidden rounded-md bg-white"
      style={{ width: size, height: size }}
      role="img"
      aria-label={label}
      data-qr-value={value ?? undefined}
    >
      <div ref={box} />
      {!value && <Spinner />}
    </div>
  );
}

export function Spinner() {
  return <span className="h-6 w-6 animate-spin rounded-full border-2 border-muted border-t-primary" aria-hidden />;
}

/** The 6-digit code step of a bridge sign-in. */
export function CodeForm({
  onSubmit,
  attemptsLeft,
  busy,
}: {
  onSubmit(code: string): void;
  attemptsLeft: number | null;
  busy: boolean;
}) {
  const { t } = useTexts();
  const [code, setCode] = useState('');
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (code.length === 6 && !busy) onSubmit(code);
  };
  return (
    <form className="space-y-3" onSubmit={submit} data-testid="bridge-code-form">
      <h3 className="font-semibold">{t.qrSignIn.codeTitle}</h3>
      <p className="text-sm text-muted-foreground">{t.qrSignIn.codeHint}</p>
      <input
        className="input text-center font-mono text-lg tracking-widest"
        inputMode="numeric"
        autoComplete="one-time-code"
        placeholder="000000"
        maxLength={6}
        value={code}
        aria-label={t.qrSignIn.codeTitle}
        data-autofocus
        onChange={(e) => setCode(e.target.value.replace(/\D/g, '').slice(0, 6))}
      />
      {attemptsLeft !== null && (
        <p role="alert" className="text-sm text-destructive">
          {fill(t.qrSignIn.codeWrong, { 0: attemptsLeft })}
        </p>
      )}
      <button type="submit" className="btn-primary w-full" disabled={code.length !== 6 || busy}>
        {t.qrSignIn.codeContinue}
      </button>
    </form>
  );
}
