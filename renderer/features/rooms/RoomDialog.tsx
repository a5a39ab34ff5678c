// The room dialog: every field of a room, its photo addresses and amenities.
// It stays open after a failed save so nothing typed is lost.
import { AmountField } from '@/components/kit/AmountField';
import { X } from '@/lib/frameIcons';
import { Plus } from '@/lib/pageIcons';
import { FormDialog, SelectField, TextAreaField, TextField } from '@/components/kit/Fields';
import type { GateRead } from '@/components/kit/ReadGate';
import { usePageTexts } from '@/lib/pageTexts';
import {
  AREA_RULES,
  BED_TYPES,
  CANCELLATION_POLICIES,
  CAPACITY_RULES,
  MAX_IMAGES,
  readFloor,
  ROOM_STATUSES,
  ROOM_TYPES,
  type RoomForm,
} from '@/features/rooms/rooms';
import AmenityPicker from './AmenityPicker';
import texts from './texts';

type P = ReturnType<typeof usePageTexts<(typeof texts)['tr']>>['p'];
const label = (p: P, key: string): string => (p as unknown as Record<string, string>)[key] ?? key;

export default function RoomDialog({
  form,
  editing,
  reads,
  saving,
  error,
  onChange,
  onClose,
  onSave,
}: {
  form: RoomForm | null;
  editing: boolean;
  /** The reads the save is built from. */
  reads: readonly GateRead[];
  saving: boolean;
  error: string | null;
  onChange: (next: RoomForm) => void;
  onClose: () => void;
  onSave: () => void;
}) {
  const { p } = usePageTexts(texts);
  if (!form) return <FormDialog open={false} title="" onClose={onClose} onSubmit={onSave} submitLabel={p.save} />;
  const set = <K extends keyof RoomForm>(key: K, value: RoomForm[K]) => onChange({ ...form, [key]: value });
  const field = (key: keyof RoomForm) => (e: { target: { value: string } }) => set(key, e.target.value as never);
  const unset = { value: '', label: p.unset };
  return (
    <FormDialog
      open
      title={editing ? p.editRoom : p.newRoom}
      onClose={onClose}
      onSubmit={onSave}
      submitLabel={p.save}
      cancelLabel={p.cancel}
      busy={saving}
      reads={reads}
      error={error}
      noValidate
      className="!max-w-2xl"
      testId="room-dialog"
    >
      <div className="flex max-h-[65vh] flex-col gap-3 overflow-y-auto pr-1">
        <TextField label={p.nameLabel} placeholder={p.namePlaceholder} value={form.name} onChange={field('name')} />
        <TextAreaField label={p.description} placeholder={p.descriptionPlaceholder} value={form.description} onChange={field('description')} />
        <div className="grid gap-3 sm:grid-cols-3">
          <SelectField label={p.type} value={form.type} onChange={field('type')} options={ROOM_TYPES.map((v) => ({ value: v, label: label(p, `type_${v}`) }))} />
          <SelectField label={p.status} value={form.status} onChange={field('status')} options={ROOM_STATUSES.map((v) => ({ value: v, label: label(p, `status_${v}`) }))} />
          <SelectField label={p.bedType} value={form.bedType} onChange={field('bedType')} options={[unset, ...BED_TYPES.map((v) => ({ value: v, label: label(p, `bed_${v}`) }))]} />
          <AmountField label={p.area} rules={AREA_RULES} value={form.areaM2} onChange={(areaM2) => set('areaM2', areaM2)} />
          <AmountField label={p.capacity} rules={CAPACITY_RULES} value={form.capacity} onChange={(capacity) => set('capacity', capacity)} />
          <AmountField label={p.price} value={form.price} onChange={(price) => set('price', price)} />
          <TextField
            label={p.floor}
            inputMode="numeric"
            autoComplete="off"
            error={readFloor(form.floorNumber).ok ? null : p.floorInvalid}
            value={form.floorNumber}
            onChange={field('floorNumber')}
          />
          <SelectField
            label={p.cancellation}
            value={form.cancellationPolicy}
            onChange={field('cancellationPolicy')}
            options={[unset, ...CANCELLATION_POLICIES.map((v) => ({ value: v, label: label(p, `cancel_${v}`) }))]}
          />
          <label className="flex items-center gap-2 self-end pb-2 text-sm">
            <input type="checkbox" checked={form.smokingAllowed} onChange={(e) => set('smokingAllowed', e.target.checked)} />
            {p.smoking}
          </label>
        </div>
        <fieldset className="flex flex-col gap-2">
          <legend className="text-sm font-medium">{p.photos}</legend>
          <p className="text-xs text-muted-foreground">{p.photosHint}</p>
          {form.images.map((url, i) => (
            <div key={i} className="flex gap-2">
              <input
                className="input flex-1"
                type="url"
                aria-label={`${p.photos} ${i + 1}`}
                value={url}
                onChange={(e) => set('images', form.images.map((u, j) => (j === i ? e.target.value : u)))}
              />
              <button type="button" className="btn-ghost !px-2" aria-label={p.removePhoto} onClick={() => set('images', form.images.filter((_, j) => j !== i))}>
                <X className="h-4 w-4" aria-hidden />
              </button>
            </div>
          ))}
          {form.images.length < MAX_IMAGES && (
            <div>
              <button type="button" className="btn-secondary !h-8" onClick={() => set('images', [...form.images, ''])}>
                <Plus className="h-4 w-4" aria-hidden />
                {p.addPhoto}
              </button>
            </div>
          )}
        </fieldset>
        <fieldset className="flex flex-col gap-2">
          <legend className="text-sm font-medium">{p.amenities}</legend>
          <p className="text-xs text-muted-foreground">{p.amenitiesHint}</p>
          <AmenityPicker value={form.amenities} onChange={(next) => set('amenities', next)} />
        </fieldset>
      </div>
    </FormDialog>
  );
}
