// How the QR codes are drawn: plain or styled, which logo, and the details.
// Page state only; nothing here is saved.
import { useId, useState, type ReactNode } from 'react';
import { usePageTexts } from '@/lib/pageTexts';
import {
  CORNER_DOT_TYPES,
  CORNER_SQUARE_TYPES,
  DEFAULT_QR_STYLE,
  DOT_TYPES,
  ERROR_LEVELS,
  logoSizeValue,
  pickerColour,
  wholeInRange,
  type LogoSource,
  type QrStyle,
} from '@/features/qr-menu/tables';
import { qrMenuTexts, type QrMenuTexts } from './texts';

const TYPE_LABELS: Record<string, keyof QrMenuTexts> = {
  square: 'typeSquare',
  rounded: 'typeRounded',
  dots: 'typeDots',
  classy: 'typeClassy',
  'classy-rounded': 'typeClassyRounded',
  'extra-rounded': 'typeExtraRounded',
  dot: 'typeDot',
};
const LEVEL_LABELS: Record<string, keyof QrMenuTexts> = { L: 'levelL', M: 'levelM', Q: 'levelQ', H: 'levelH' };

function Row({ label, children }: { label: string; children: (id: string) => ReactNode }) {
  const id = useId();
  return (
    <div className="flex flex-col gap-1">
      <label htmlFor={id} className="text-xs font-medium text-muted-foreground">
        {label}
      </label>
      {children(id)}
    </div>
  );
}

/** A whole number read by the kit's reader and kept in range when it is committed (Enter or leaving the field), so "300" can be typed through "3". */
function NumberRow({ label, value, min, max, fallback, onChange }: { label: string; value: number; min: number; max: number; fallback: number; onChange: (n: number) => void }) {
  const [text, setText] = useState<string | null>(null);
  const commit = () => {
    if (text === null) return;
    onChange(wholeInRange(text, min, max, fallback));
    setText(null);
  };
  return (
    <Row label={label}>
      {(id) => (
        <input
          id={id}
          inputMode="numeric"
          autoComplete="off"
          className="input !h-8"
          value={text ?? value}
          onChange={(e) => setText(e.target.value)}
          onBlur={commit}
          onKeyDown={(e) => {
            if (e.key === 'Enter') commit();
          }}
        />
      )}
    </Row>
  );
}

function ColourRow({ label, value, onChange }: { label: string; value: string; onChange: (v: string) => void }) {
  return (
    <Row label={label}>
      {(id) => (
        <div className="flex items-center gap-2">
          <input type="color" aria-label={label} className="h-8 w-10 shrink-0 cursor-pointer rounded border border-border bg-transparent" value={pickerColour(value)} onChange={(e) => onChange(e.target.value)} />
          <input id={id} className="input !h-8 min-w-0 font-mono" value={value} onChange={(e) => onChange(e.target.value)} />
        </div>
      )}
    </Row>
  );
}

export default function QrStylePanel({
  styled,
  onStyled,
  logoSource,
  onLogoSource,
  style,
  onStyle,
}: {
  styled: boolean;
  onStyled: (v: boolean) => void;
  logoSource: LogoSource;
  onLogoSource: (v: LogoSource) => void;
  style: QrStyle;
  onStyle: (v: QrStyle) => void;
}) {
  const { p } = usePageTexts(qrMenuTexts);
  const set = <K extends keyof QrStyle>(key: K, value: QrStyle[K]) => onStyle({ ...style, [key]: value });
  const choice = (label: string, key: 'dotType' | 'cornerSquareType' | 'cornerDotType', options: readonly string[]) => (
    <Row label={label}>
      {(id) => (
        <select id={id} className="input !h-8" value={style[key]} onChange={(e) => set(key, e.target.value)}>
          {options.map((o) => (
            <option key={o} value={o}>
              {p[TYPE_LABELS[o]] as string}
            </option>
          ))}
        </select>
      )}
    </Row>
  );

  return (
    <section className="rounded-lg border border-border bg-card p-4" data-testid="qr-style-panel">
      <h2 className="mb-2 text-sm font-semibold">{p.styleTitle}</h2>
      <label className="flex items-center gap-2 text-sm">
        <input type="checkbox" checked={styled} onChange={(e) => onStyled(e.target.checked)} />
        {p.styled}
      </label>
      {styled && (
        <div className="mt-3 flex flex-col gap-3">
          <div role="radiogroup" className="flex flex-wrap gap-3 text-sm">
            {(['none', 'business', 'branch'] as const).map((source) => (
              <label key={source} className="flex items-center gap-1.5">
                <input type="radio" name="qr-logo-source" checked={logoSource === source} onChange={() => onLogoSource(source)} />
                {source === 'none' ? p.logoNone : source === 'business' ? p.logoBusiness : p.logoBranch}
              </label>
            ))}
          </div>
          <details className="rounded-md border border-border p-3">
            <summary className="cursor-pointer text-sm font-medium">{p.details}</summary>
            <div className="mt-3 grid grid-cols-2 gap-3 md:grid-cols-4">
              <NumberRow label={`${p.size} · ${p.width}`} value={style.width} min={128} max={512} fallback={DEFAULT_QR_STYLE.width}
                onChange={(n) => onStyle({ ...style, width: n, height: n })} />
              <NumberRow label={`${p.size} · ${p.height}`} value={style.height} min={128} max={512} fallback={DEFAULT_QR_STYLE.height} onChange={(n) => set('height', n)} />
              <NumberRow label={p.margin} value={style.margin} min={0} max={50} fallback={DEFAULT_QR_STYLE.margin} onChange={(n) => set('margin', n)} />
              {choice(p.dotType, 'dotType', DOT_TYPES)}
              <ColourRow label={p.dotColor} value={style.dotColor} onChange={(v) => set('dotColor', v)} />
              {choice(p.cornerSquareType, 'cornerSquareType', CORNER_SQUARE_TYPES)}
              <ColourRow label={p.cornerSquareColor} value={style.cornerSquareColor} onChange={(v) => set('cornerSquareColor', v)} />
              {choice(p.cornerDotType, 'cornerDotType', CORNER_DOT_TYPES)}
              <ColourRow label={p.cornerDotColor} value={style.cornerDotColor} onChange={(v) => set('cornerDotColor', v)} />
              <ColourRow label={p.background} value={style.background} onChange={(v) => set('background', v)} />
              <Row label={p.errorCorrection}>
                {(id) => (
                  <select id={id} className="input !h-8" value={style.errorCorrection} onChange={(e) => set('errorCorrection', e.target.value as QrStyle['errorCorrection'])}>
                    {ERROR_LEVELS.map((l) => (
                      <option key={l} value={l}>
                        {p[LEVEL_LABELS[l]] as string}
                      </option>
                    ))}
                  </select>
                )}
              </Row>
              {logoSource !== 'none' && (
                <>
                  <label className="flex items-center gap-2 text-xs font-medium text-muted-foreground">
                    <input type="checkbox" checked={style.hideBackgroundDots} onChange={(e) => set('hideBackgroundDots', e.target.checked)} />
                    {p.hideDots}
                  </label>
                  <Row label={p.logoSize}>
                    {(id) => (
                      <input id={id} type="range" min={0.2} max={0.5} step={0.05} value={style.logoSize} onChange={(e) => set('logoSize', logoSizeValue(e.target.valueAsNumber))} />
                    )}
                  </Row>
                  <NumberRow label={p.logoMargin} value={style.logoMargin} min={0} max={20} fallback={DEFAULT_QR_STYLE.logoMargin} onChange={(n) => set('logoMargin', n)} />
                </>
              )}
            </div>
            <button type="button" className="btn-secondary mt-3 !h-8 !text-xs" onClick={() => onStyle(DEFAULT_QR_STYLE)}>
              {p.resetStyle}
            </button>
          </details>
        </div>
      )}
    </section>
  );
}
