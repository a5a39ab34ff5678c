// Reports about the business's content that the platform passed on, parsed
// from the service's answer: the reported item's name may be kept per
// language, and a field of another shape fails the read.
import * as v from 'valibot';
import { listOf, serviceText } from '@/lib/schemas';
import { hasServiceText, type ServiceText } from '@/lib/serviceText';

export interface ContentAlert {
  id: string;
  targetType: string | null;
  status: string | null;
  targetNameSnapshot: ServiceText | null;
  reasonCode: string | null;
  vendorNote: string | null;
  createdAt: string | null;
}

const text = v.optional(v.nullable(v.union([v.string(), v.pipe(v.number(), v.finite(), v.transform(String))]), null), null);

const StoredAlert = v.looseObject({
  id: text,
  targetType: text,
  status: text,
  targetNameSnapshot: v.optional(v.nullable(serviceText(), null), null),
  reasonCode: text,
  vendorNote: text,
  createdAt: text,
});

/** The alerts of an answer (`{items}`); one without an id gets one from its place. */
export const AlertsAnswer = v.pipe(
  v.nullish(v.looseObject({ items: listOf(StoredAlert) })),
  v.transform((answer) =>
    (answer?.items ?? []).map((a, i): ContentAlert => ({
      id: a.id ?? `alert-${i}`,
      targetType: a.targetType,
      status: a.status,
      targetNameSnapshot: hasServiceText(a.targetNameSnapshot) ? a.targetNameSnapshot : null,
      reasonCode: a.reasonCode,
      vendorNote: a.vendorNote,
      createdAt: a.createdAt,
    })),
  ),
);
