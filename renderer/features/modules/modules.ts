// The modules page's rules: the business types, which modules a type
// offers in this build, a module's status line, what a change of type
// keeps, and which modules fall with one switched off.
import { featureDependencies, moduleAvailable, moduleBuildSwitches, typeModules, unmetDependencies } from '@/lib/panel';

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
