// The modules page's rules: the business types, which modules a type
// offers in this build, a module's status line, what a change of type
// keeps, which modules fall with one switched off, and the choice as the
// business read has it and as a save writes it over the stored one.
import { resolveBusinessType } from '@/lib/business';
import { applyRecordChange } from '@/lib/listWrite';
import { featureDependencies, moduleAvailable, moduleBuildSwitches, typeModules, unmetDependencies } from '@/lib/panel';
import type { BusinessEntry } from '@/lib/store';

export const businessTypes = [
  'classic',
  'restaurant',
  'cafe',
  'hotel',
  'apart',
  'market',
  'service',
  'beauty',
  'venue',
  'coworking',
  'taxi_station',
] as const;

export type Switches = Record<string, unknown>;

/** The modules of a type whose build switch is on, in the type's order. */
export function modulesShown(type: string): string[] {
  return (typeModules[type] ?? typeModules.classic).filter((m) => moduleBuildSwitches[m] === true);
}

export type ModuleStatus =
  | { kind: 'platformOff' }
  | { kind: 'blocked'; missing: string[] }
  | { kind: 'on' }
  | { kind: 'off' };

/** Dependencies are met against the business's features overlaid by the switches. */
export function moduleStatus(key: string, switches: Switches, features: Switches, type: string): ModuleStatus {
  if (moduleBuildSwitches[key] !== true) return { kind: 'platformOff' };
  const on = switches[key] === true;
  if (!on) {
    const missing = unmetDependencies(key, { ...features, ...switches }, type);
    if (missing.length > 0) return { kind: 'blocked', missing };
  }
  return on ? { kind: 'on' } : { kind: 'off' };
}

export function anyOn(switches: Switches): boolean {
  return Object.values(switches).some((v) => v === true);
}

/** On a change of type only the modules that are on and available for the new type stay. */
export function keepForType(switches: Switches, type: string): Switches {
  return Object.fromEntries(Object.keys(switches).filter((k) => switches[k] === true && moduleAvailable(k, type)).map((k) => [k, true]));
}

/** The modules that are on and need `key`: one of a one-of rule only when no other listed key is on. */
export function dependantsOf(key: string, switches: Switches, type: string): string[] {
  return Object.keys(featureDependencies).filter((dep) => {
    if (dep === key || switches[dep] !== true) return false;
    const rule = featureDependencies[dep];
    if (rule.types && !rule.types.includes(type)) return false;
    if (rule.all?.includes(key)) return true;
    return !!rule.oneOf?.includes(key) && !rule.oneOf.some((k) => k !== key && switches[k] === true);
  });
}

/** Switching a module off takes its dependants with it. */
export function switchedOff(switches: Switches, key: string, type: string): Switches {
  const next = { ...switches, [key]: false };
  for (const dep of dependantsOf(key, switches, type)) next[dep] = false;
  return next;
}

/** The on states alone, keys sorted: what decides whether the page has unsaved edits. */
export function onModules(switches: Switches): Record<string, true> {
  return Object.fromEntries(
    Object.keys(switches)
      .filter((k) => switches[k] === true)
      .sort()
      .map((k) => [k, true as const]),
  );
}

export function sameModules(a: Switches, b: Switches): boolean {
  return JSON.stringify(onModules(a)) === JSON.stringify(onModules(b));
}

/** A feature's display name: its feature text, else its module text, else the key. */
export function featureLabel(key: string, texts: { featureNames: Record<string, string>; modules: Record<string, string> }): string {
  const own = (table: Record<string, string>) => (Object.prototype.hasOwnProperty.call(table, key) ? table[key] : undefined);
  return own(texts.featureNames) ?? own(texts.modules) ?? key;
}

export function modulesPath(slug: string): string {
  return `/api/businesses/${encodeURIComponent(slug)}/modules`;
}

/** The type and modules a save sends. */
export interface Choice {
  businessType: string;
  modules: Record<string, boolean>;
}

const ALL_MODULES = Object.keys(moduleBuildSwitches);

/** Every module with its on state, in one order, so that two choices compare plainly. */
export const fullSwitches = (s: Switches): Record<string, boolean> => Object.fromEntries(ALL_MODULES.map((k) => [k, s[k] === true]));

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

/** The business of a "businesses?businessId=" answer. */
export function businessOf(answer: unknown): BusinessEntry | null {
  const list = isObject(answer) && Array.isArray(answer.businesses) ? answer.businesses : [];
  return isObject(list[0]) ? (list[0] as BusinessEntry) : null;
}

export const storedModules = (entry: BusinessEntry): Switches => (isObject(entry.modules) ? entry.modules : {});

/** The choice as the business is stored. */
export function choiceOf(entry: BusinessEntry): Choice {
  return { businessType: resolveBusinessType(entry), modules: fullSwitches(storedModules(entry)) };
}

/**
 * The user's change (from `loaded` to `edited`) written over the business as
 * stored now: a module or a type another device changed meanwhile, and the
 * user did not touch, keeps its stored state. The service keeps the modules
 * whole, so what is not sent is switched off.
 */
export function choiceOverStored(stored: BusinessEntry, loaded: Choice, edited: Choice): Choice {
  const storedType = resolveBusinessType(stored);
  const businessType = edited.businessType !== loaded.businessType ? edited.businessType : storedType;
  const modules = applyRecordChange(storedModules(stored), loaded.modules, edited.modules);
  const kept = businessType === storedType ? modules : keepForType(modules, businessType);
  return { businessType, modules: Object.fromEntries(Object.entries(kept).map(([k, on]) => [k, on === true])) };
}
