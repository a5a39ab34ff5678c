// Writes of one stored resource take turns across the whole panel. A write
// that reads a list or record afresh to change it holds that resource's turn
// until its answer: a second write of it (from this page or any other) reads
// only after the first has stored, so two changes made at once both stay.

const tails = new Map<string, Promise<void>>();

/** Waits for the resource's turn; the returned function gives it up (once). */
export async function takeTurn(resource: string): Promise<() => void> {
  const before = tails.get(resource) ?? Promise.resolve();
  let release!: () => void;
  const mine = new Promise<void>((resolve) => {
    release = resolve;
  });
  const tail = before.then(() => mine);
  tails.set(resource, tail);
  void tail.then(() => {
    if (tails.get(resource) === tail) tails.delete(resource);
  });
  await before;
  return release;
}

/** The turns one write holds: taken as it reads each resource, all given up when it ends. */
export class HeldTurns {
  private held = new Map<string, () => void>();

  async take(resource: string): Promise<void> {
    if (!this.held.has(resource)) this.held.set(resource, await takeTurn(resource));
  }

  releaseAll(): void {
    for (const release of this.held.values()) release();
    this.held.clear();
  }
}
