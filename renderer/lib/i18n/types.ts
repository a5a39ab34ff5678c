import type { tr } from './tr';

/** A text of the Turkish dictionary as every dictionary must hold it: a string, or a function of the same record. */
export type TextLike<T> = T extends (values: infer V) => string ? (values: V) => string : string;

/** The shape every dictionary has: Turkish sections and keys, each text a string or a text function. */
export type Dictionary = { [S in keyof typeof tr]: { [K in keyof (typeof tr)[S]]: TextLike<(typeof tr)[S][K]> } };
