// What the package form offers besides the categories: the business's
// branches and its staff, parsed from their answers. A name may be kept per
// language; one of another shape fails the read.
import * as v from 'valibot';
import { businessOf } from '@/lib/products';
import { idField, listOf, nameField } from '@/lib/schemas';
import { hasServiceText } from '@/lib/serviceText';

const Named = v.pipe(
  v.looseObject({ id: idField(), name: nameField(), fullName: nameField() }),
  v.transform((r) => ({ id: r.id, name: hasServiceText(r.name) ? r.name : hasServiceText(r.fullName) ? r.fullName : r.id })),
);
export type NamedChoice = v.InferOutput<typeof Named>;

/** The staff a package may be assigned to (`{staff}`), each named by its name, else its full name, else its id. */
export const PackageStaffAnswer = v.pipe(
  v.nullish(v.looseObject({ staff: listOf(Named) })),
  v.transform((a) => a?.staff ?? []),
);

/** The branches of the business read (its `businesses`' first, or itself). */
export const PackageBranchesAnswer = v.pipe(
  v.unknown(),
  v.transform(businessOf),
  v.nullable(v.looseObject({ branches: listOf(Named) })),
  v.transform((b) => b?.branches ?? []),
);
