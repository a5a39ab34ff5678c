// The business's resources (its rooms) as the service answers them, read by
// the rooms page and the hotel front desk: a room's name may be kept per
// language, and a field of another shape fails the read.
import * as v from 'valibot';
import { listOf, nameField, optionalAmount, parseAnswer, plainText } from './schemas';

const texts = listOf(v.string());

/** One stored room; an absent field takes the value a new room gets. */
export const StoredRoom = v.pipe(
  v.looseObject({
    id: plainText(),
    name: nameField(),
    type: plainText(),
    capacity: optionalAmount(),
    pricePerUnit: optionalAmount(),
    pricePerNight: optionalAmount(),
    image: plainText(),
    images: texts,
    amenities: texts,
    status: plainText(),
    addons: v.optional(v.unknown()),
    areaM2: optionalAmount(),
    bedType: plainText(),
    description: plainText(),
    cancellationPolicy: plainText(),
    smokingAllowed: v.optional(v.nullable(v.boolean())),
    floorNumber: optionalAmount(),
  }),
  v.transform((r) => ({
    id: r.id,
    name: r.name,
    type: r.type || 'double',
    capacity: r.capacity ?? 2,
    pricePerUnit: r.pricePerUnit ?? r.pricePerNight ?? 0,
    image: r.image,
    images: r.images,
    amenities: r.amenities,
    status: r.status || 'available',
    addons: r.addons,
    areaM2: r.areaM2,
    bedType: r.bedType,
    description: r.description,
    cancellationPolicy: r.cancellationPolicy,
    smokingAllowed: r.smokingAllowed === true,
    floorNumber: r.floorNumber,
  })),
);
export type StoredRoom = v.InferOutput<typeof StoredRoom>;

/** The rooms of a resources answer (`{resources}`). */
export const RoomsAnswer = v.pipe(
  v.nullish(v.looseObject({ resources: listOf(StoredRoom) })),
  v.transform((a) => a?.resources ?? []),
);

export type Resource = Record<string, unknown>;

/**
 * The resources as the service stores them, for a write that sends the
 * list back whole: checked by the rooms' schema first, so a list the panel
 * cannot read is never written over.
 */
export function storedResources(answer: unknown): Resource[] {
  parseAnswer(RoomsAnswer, answer);
  const list = (answer as { resources?: unknown } | null | undefined)?.resources;
  return Array.isArray(list) ? (list as Resource[]) : [];
}
