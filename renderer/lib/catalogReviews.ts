// Reviews of single products, services and packages, read from the service's
// answer into the panel's records: the reviewed item's name may be kept per
// language.
import { hasServiceText, serviceText, type ServiceText } from './serviceText';

export interface CatalogTarget {
  targetType: string;
  targetId: string;
  targetName?: ServiceText;
  reviewCount?: number;
}

export interface CatalogReview {
  id: string;
  userName?: string | null;
  targetType?: string;
  targetName?: ServiceText | null;
  createdAt?: string | null;
  rating?: number | null;
  comment?: string | null;
  reply?: string | null;
  reviewType?: string;
}

export interface CatalogReviews {
  reviews: CatalogReview[];
  targets: CatalogTarget[];
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const text = (v: unknown): string | null => (typeof v === 'string' ? v : typeof v === 'number' && Number.isFinite(v) ? String(v) : null);
const number = (v: unknown): number | null => (typeof v === 'number' && Number.isFinite(v) ? v : null);
const list = (v: unknown) => (Array.isArray(v) ? v.filter(isObject) : []);

/** The reviews and the reviewed items of an answer; records without an id are left out. */
export function catalogReviewsOf(answer: unknown): CatalogReviews {
  const a = isObject(answer) ? answer : {};
  const reviews = list(a.reviews).flatMap((r): CatalogReview[] => {
    const id = text(r.id);
    if (id === null) return [];
    return [{
      id,
      userName: text(r.userName),
      targetType: text(r.targetType) ?? undefined,
      targetName: hasServiceText(r.targetName) ? serviceText(r.targetName) : null,
      createdAt: text(r.createdAt),
      rating: number(r.rating),
      comment: text(r.comment),
      reply: text(r.reply),
      reviewType: text(r.reviewType) ?? undefined,
    }];
  });
  const targets = list(a.targets).flatMap((t): CatalogTarget[] => {
    const targetType = text(t.targetType);
    const targetId = text(t.targetId);
    if (targetType === null || targetId === null) return [];
    return [{ targetType, targetId, targetName: serviceText(t.targetName), reviewCount: number(t.reviewCount) ?? 0 }];
  });
  return { reviews, targets };
}
