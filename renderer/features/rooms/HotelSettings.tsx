// The hotel's booking settings: check-in and check-out times, the deposit
// for online bookings, and the property's facilities. A failed re-read of
// the stored settings keeps the typed form, hidden behind the failure.
import { AmountInput } from '@/components/kit/AmountField';
import { ActionButton } from '@/components/kit/Button';
import { ReadState } from '@/components/kit/ReadGate';
import { LabelledTimeField } from '@/components/kit/TimeField';
import type { FormEvent, Ref } from 'react';
import type { ApiRead } from '@/lib/api';
import { usePageTexts } from '@/lib/pageTexts';
import { FACILITY_GROUPS, hotelFacilities, nameIn } from '@/features/rooms/roomCatalogue';
import { percentOver, type DepositMode, type SettingsForm } from '@/features/rooms/rooms';
import texts from './texts';

export default function HotelSettings({
  form,
  read,
  saving,
  canSave,
  formRef,
  onChange,
  onSave,
}: {
  /** The form as typed; null until it is filled from the stored settings. */
  form: SettingsForm | null;
  /** The stored settings the form is filled from and saved over. */
  read: ApiRead<unknown>;
  saving: boolean;
  canSave: boolean;
  /** The form's element, whose fields the form's checks ask on every save. */
  formRef?: Ref<HTMLFormElement>;
  onChange: (next: SettingsForm) => void;
  /** The form's submit: Enter and the button alike. */
  onSave: (e?: FormEvent) => void;
}) {
  const { p, language } = usePageTexts(texts);
  const set = <K extends keyof SettingsForm>(key: K, value: SettingsForm[K]) => form && onChange({ ...form, [key]: value });
  const modes: { value: DepositMode; label: string }[] = [
    { value: 'none', label: p.depositNone },
    { value: 'fixed', label: p.depositFixed },
    { value: 'percent', label: p.depositPercent },
  ];
  return (
    <form
      ref={formRef}
      className="card flex flex-col gap-4 p-4"
      data-testid="hotel-settings"
      noValidate
      onSubmit={(e) => {
        // Enter in a field saves as the button does: the time field has taken what was typed first.
        e.preventDefault();
        if (canSave) onSave(e);
      }}
    >
      <div>
        <h2 className="text-lg font-semibold">{p.opsTitle}</h2>
        <p className="text-sm text-muted-foreground">{p.opsText}</p>
      </div>
      <ReadState read={read}>
        {() =>
          form && (
            <>
              <div className="grid max-w-md grid-cols-2 gap-3">
                {(['checkInTime', 'checkOutTime'] as const).map((key) => (
                  <div key={key} className="flex flex-col gap-1">
                    <LabelledTimeField label={key === 'checkInTime' ? p.checkIn : p.checkOut} value={form[key]} onChange={(v) => set(key, v)} keepsText />
                    {form[key] === '' && (
                      <span role="alert" className="text-xs text-destructive">
                        {p.timeRequired}
                      </span>
                    )}
                  </div>
                ))}
              </div>
              <fieldset className="flex flex-col gap-2">
                <legend className="mb-1 text-sm font-medium">{p.deposit}</legend>
                {modes.map((m) => (
                  <div key={m.value} className="flex flex-wrap items-center gap-3">
                    <label className="flex items-center gap-2 text-sm">
                      <input type="radio" name="deposit-mode" checked={form.depositMode === m.value} onChange={() => set('depositMode', m.value)} />
                      {m.label}
                    </label>
                    {m.value === 'fixed' && form.depositMode === 'fixed' && (
                      <AmountInput className="!w-32" aria-label={p.depositFixed} value={form.depositAmount} onChange={(text) => set('depositAmount', text)} />
                    )}
                    {m.value === 'percent' && form.depositMode === 'percent' && (
                      <span className="flex flex-col gap-1">
                        <AmountInput className="!w-24" aria-label={p.depositPercent} value={form.depositPercent} onChange={(text) => set('depositPercent', text)} />
                        {percentOver(form.depositPercent) && (
                          <span role="alert" className="text-xs text-destructive">
                            {p.percentOver}
                          </span>
                        )}
                      </span>
                    )}
                  </div>
                ))}
              </fieldset>
              <fieldset className="flex flex-col gap-3">
                <legend className="text-sm font-medium">{p.facilities}</legend>
                <p className="text-xs text-muted-foreground">{p.facilitiesHint}</p>
                <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-3">
                  {FACILITY_GROUPS.map((g) => (
                    <div key={g.id} className="flex flex-col gap-1.5">
                      <span className="text-xs font-semibold uppercase text-muted-foreground">{nameIn(g.names, language)}</span>
                      {hotelFacilities
                        .filter((f) => f.group === g.id)
                        .map((f) => {
                          const on = form.facilities.includes(f.id);
                          return (
                            <label key={f.id} className="flex items-center gap-2 text-sm">
                              <input
                                type="checkbox"
                                data-facility={f.id}
                                checked={on}
                                onChange={() => set('facilities', on ? form.facilities.filter((x) => x !== f.id) : [...form.facilities, f.id])}
                              />
                              {nameIn(f.names, language)}
                            </label>
                          );
                        })}
                    </div>
                  ))}
                </div>
              </fieldset>
            </>
          )
        }
      </ReadState>
      <div>
        <ActionButton type="submit" variant="primary" busy={saving} disabled={!canSave}>
          {p.save}
        </ActionButton>
      </div>
    </form>
  );
}
