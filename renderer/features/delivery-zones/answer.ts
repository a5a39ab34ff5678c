// The delivery zones page's answers: the business with its branches and the
// zones it stores, and the district and neighbourhood boundaries of a city.
// Place names make the neighbourhoods' ids, so they are single texts; a field
// of another shape fails the read.
import * as v from 'valibot';
import { amountField, idField, listOf, nameField, plainText } from '@/lib/schemas';

const ZoneSetting = v.looseObject({ neighborhoodId: v.string(), minOrderAmount: amountField(), deliveryFee: amountField() });

const ZoneBranch = v.looseObject({ id: idField(), name: nameField(), city: plainText(), district: plainText() });

const ZoneBusiness = v.looseObject({
  id: v.optional(idField()),
  city: plainText(),
  district: plainText(),
  branches: listOf(ZoneBranch),
  deliveryNeighborhoods: listOf(v.string()),
  deliveryZoneSettings: listOf(ZoneSetting),
});
export type ZoneBusiness = v.InferOutput<typeof ZoneBusiness>;

/** The first business of the answer (a list, or `{businesses}`); null for none. */
function firstBusiness(answer: unknown): unknown {
  const list = Array.isArray(answer) ? answer : answer && typeof answer === 'object' ? (answer as { businesses?: unknown }).businesses : null;
  return Array.isArray(list) && list.length > 0 ? list[0] : null;
}

export const ZoneBusinessAnswer = v.pipe(v.unknown(), v.transform(firstBusiness), v.nullable(ZoneBusiness));

const Feature = v.looseObject({
  type: v.optional(v.string()),
  properties: v.pipe(
    v.optional(v.nullable(v.looseObject({ name: plainText(), cleanName: plainText(), district: plainText() })), null),
    v.transform((p) => ({ name: p?.name ?? '', cleanName: p?.cleanName ?? '', district: p?.district ?? '' })),
  ),
  geometry: v.optional(v.nullable(v.looseObject({ type: v.string(), coordinates: v.unknown() }), null), null),
});

const Collection = v.pipe(
  v.optional(v.nullable(v.looseObject({ features: listOf(Feature) })), null),
  v.transform((c) => c?.features ?? []),
);

/** The city's districts and neighbourhoods as map features. */
export const BoundariesAnswer = v.pipe(
  v.nullish(v.looseObject({ districts: Collection, neighborhoods: Collection })),
  v.transform((a) => ({ districts: a?.districts ?? [], neighbourhoods: a?.neighborhoods ?? [] })),
);
