// Reviews of single products, services and packages, parsed from the
// service's answer: the reviewed item's name may be kept per language, and a
// field of another shape fails the read.
import * as v from 'valibot';
import { idField, listOf, serviceText } from '@/lib/schemas';
import { hasServiceText } from '@/lib/serviceText';

const maybe = <T extends v.GenericSchema>(schema: T) => v.optional(v.nullable(schema), null);
const text = maybe(v.union([v.string(), v.pipe(v.number(), v.finite(), v.transform(String))]));
const number = maybe(v.pipe(v.number(), v.finite()));

const StoredReview = v.pipe(
  v.looseObject({
    id: idField(),
    userName: text,
    targetType: text,
    targetName: maybe(serviceText()),
    createdAt: text,
    rating: number,
    comment: text,
    reply: text,
    reviewType: text,
  }),
  v.transform((r) => ({
    id: r.id,
    userName: r.userName,
    targetType: r.targetType ?? undefined,
    targetName: hasServiceText(r.targetName) ? r.targetName : null,
    createdAt: r.createdAt,
    rating: r.rating,
    comment: r.comment,
    reply: r.reply,
    reviewType: r.reviewType ?? undefined,
  })),
);
export type CatalogReview = v.InferOutput<typeof StoredReview>;

const StoredTarget = v.pipe(
  v.looseObject({ targetType: idField(), targetId: idField(), targetName: maybe(serviceText()), reviewCount: number }),
  v.transform((t) => ({ targetType: t.targetType, targetId: t.targetId, targetName: t.targetName ?? '', reviewCount: t.reviewCount ?? 0 })),
);
export type CatalogTarget = v.InferOutput<typeof StoredTarget>;

/** The reviews and the reviewed items of an answer. */
export const CatalogReviewsAnswer = v.pipe(
  v.nullish(v.looseObject({ reviews: listOf(StoredReview), targets: listOf(StoredTarget) })),
  v.transform((a) => ({ reviews: a?.reviews ?? [], targets: a?.targets ?? [] })),
);
export type CatalogReviews = v.InferOutput<typeof CatalogReviewsAnswer>;
