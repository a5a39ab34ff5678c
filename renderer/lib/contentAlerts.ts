// Reports about the business's content that the platform passed on, read from
// the service's answer: the reported item's name may be kept per language.
import { hasServiceText, serviceText, type ServiceText } from './serviceText';

export interface ContentAlert {
  id: string;
  targetType: string | null;
  status: string | null;
  targetNameSnapshot: ServiceText | null;
  reasonCode: string | null;
  vendorNote: string | null;
  createdAt: string | null;
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const text = (v: unknown): string | null => (typeof v === 'string' ? v : typeof v === 'number' && Number.isFinite(v) ? String(v) : null);

/** The alerts of an answer (`{items}`); one without an id gets one from its place. */
export function alertsOf(answer: unknown): ContentAlert[] {
  const items = isObject(answer) ? answer.items : null;
  return (Array.isArray(items) ? items : []).filter(isObject).map((a, i) => ({
    id: a.id == null ? `alert-${i}` : String(a.id),
    targetType: text(a.targetType),
    status: text(a.status),
    targetNameSnapshot: hasServiceText(a.targetNameSnapshot) ? serviceText(a.targetNameSnapshot) : null,
    reasonCode: text(a.reasonCode),
    vendorNote: text(a.vendorNote),
    createdAt: text(a.createdAt),
  }));
}
