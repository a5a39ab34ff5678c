import type { tr } from './tr';

/** The shape every dictionary has: Turkish sections and keys, any text. */
export type Dictionary = { [S in keyof typeof tr]: { [K in keyof (typeof tr)[S]]: string } };
