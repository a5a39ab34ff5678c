// Page-wide session generation: asynchronous session work reads it when it
// starts and drops its result when a sign-in or sign-out moved it meanwhile.
let generation = 0;

export const sessionGeneration = {
  bump(): number {
    generation += 1;
    return generation;
  },
  current(): number {
    return generation;
  },
  isCurrent(value: number): boolean {
    return value === generation;
  },
};
