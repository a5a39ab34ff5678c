// The package requests of a business as the service answers them, parsed
// for the package-requests tab: the package's title may be kept per
// language, and a field of another shape fails the read instead of being
// drawn as '' or an object.
import * as v from 'valibot';
import { idField, listOf, nameField, optionalAmount, parseAnswer, plainText } from '@/lib/schemas';

const Snapshot = v.looseObject({
  title: nameField(),
  image: plainText(),
  fixedPrice: optionalAmount(),
  revisionCount: optionalAmount(),
});

const StoredRequest = v.looseObject({
  id: idField(),
  status: v.pipe(plainText(), v.transform((s) => s || 'pending')),
  customerName: plainText(),
  city: plainText(),
  district: plainText(),
  fulfillmentMode: plainText(),
  quotedPrice: optionalAmount(),
  quoteStatus: plainText(),
  inspectionDate: plainText(),
  inspectionTime: plainText(),
  deliveryStatus: plainText(),
  revisionsUsed: optionalAmount(),
  brief: plainText(),
  quoteNote: plainText(),
  createdAt: plainText(),
  conversationId: plainText(),
  packageSnapshot: v.pipe(
    v.optional(v.nullable(Snapshot, null), null),
    v.transform((s) => s ?? { title: '', image: '', fixedPrice: null, revisionCount: null }),
  ),
});
export type PackageRequest = v.InferOutput<typeof StoredRequest>;

/** The requests of an answer (`{bookings}`). */
export const PackageRequestsAnswer = v.pipe(
  v.nullish(v.looseObject({ bookings: listOf(StoredRequest) })),
  v.transform((a) => a?.bookings ?? []),
);

/** The requests of an answer; one of another shape throws the read's failure. */
export function packageRequestsOf(answer: unknown): PackageRequest[] {
  return parseAnswer(PackageRequestsAnswer, answer);
}
