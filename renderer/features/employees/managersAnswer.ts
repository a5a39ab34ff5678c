// The branch managers and the branches they are grouped under, parsed from
// their answers: a manager's and a branch's name may be kept per language,
// and a field of another shape fails the read.
import * as v from 'valibot';
import { idField, listOf, serviceText } from '@/lib/schemas';

const maybe = <T extends v.GenericSchema>(schema: T) => v.optional(v.nullable(schema), null);
const text = maybe(v.union([v.string(), v.pipe(v.number(), v.finite(), v.transform(String))]));

const StoredManager = v.looseObject({ branchId: idField(), userId: idField(), name: maybe(serviceText()), email: text, phone: text, role: text });
export type Manager = v.InferOutput<typeof StoredManager>;

/** The business's managers (`{managers}`). */
export const ManagersAnswer = v.pipe(
  v.nullish(v.looseObject({ managers: listOf(StoredManager) })),
  v.transform((a) => a?.managers ?? []),
);

const StoredBranch = v.looseObject({ id: idField(), name: maybe(serviceText()) });

/** The business's branches (`{branches}`, or the list itself). */
export const ManagerBranchesAnswer = v.union([
  v.array(StoredBranch),
  v.pipe(
    v.nullish(v.looseObject({ branches: listOf(StoredBranch) })),
    v.transform((a) => a?.branches ?? []),
  ),
]);
export type ManagerBranch = v.InferOutput<typeof StoredBranch>;
