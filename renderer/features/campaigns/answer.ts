// The campaigns answer of a business with the products and services a
// discount may apply to, and the customers a personal coupon may be given
// to, parsed into the page's records: names may be kept per language, and a
// field of another shape fails the read.
import * as v from 'valibot';
import { idField, listOf, maybe, serviceText } from '@/lib/schemas';
import { hasServiceText, type ServiceText } from '@/lib/serviceText';

const text = maybe(v.string());
const number = maybe(v.pipe(v.number(), v.finite()));
const texts = maybe(v.array(v.string()));

const StoredCampaign = v.looseObject({
  campaignId: idField(),
  name: v.optional(serviceText()),
  description: text,
  discountType: text,
  discountValue: number,
  minOrderAmount: number,
  startDate: text,
  endDate: text,
  appliesTo: text,
  maxUsageCount: number,
  usageCount: number,
  couponType: text,
  couponCode: text,
  assignedToUserId: text,
  assignedToUserName: text,
  selectedCategories: texts,
  selectedProducts: texts,
  excludedProducts: texts,
  isActive: v.optional(v.boolean()),
  /** The branch the campaign is of; null: the business's, listed in every branch. */
  branchId: text,
});
export type Campaign = v.InferOutput<typeof StoredCampaign>;

// A product or service a discount may apply to: its id is `id` or `_id`, and one without a name is named by its id.
const StoredItem = v.pipe(
  v.looseObject({
    id: v.optional(idField()),
    _id: v.optional(idField()),
    name: v.optional(v.nullable(serviceText())),
    category: text,
  }),
  v.check((e) => (e.id ?? e._id) !== undefined, 'a catalogue item has an id'),
  v.transform((e): CatalogItem => {
    const id = (e.id ?? e._id)!;
    return { id, name: hasServiceText(e.name) ? e.name! : id, category: e.category ?? null };
  }),
);

export interface CatalogItem {
  id: string;
  name: ServiceText;
  category?: string | null;
}

/** The campaigns with the catalogue they choose from. */
export const CampaignListAnswer = v.pipe(
  v.nullish(v.looseObject({ campaigns: listOf(StoredCampaign), products: listOf(StoredItem), services: listOf(StoredItem) })),
  v.transform((a) => ({ campaigns: a?.campaigns ?? [], products: a?.products ?? [], services: a?.services ?? [] })),
);

const FoundUserSchema = v.looseObject({ id: idField(), name: text, phone: text, email: text });
export type FoundUser = v.InferOutput<typeof FoundUserSchema>;

/** The customers a search found. */
export const FoundUsersAnswer = v.pipe(
  v.nullish(v.looseObject({ users: listOf(FoundUserSchema) })),
  v.transform((a) => a?.users ?? []),
);
