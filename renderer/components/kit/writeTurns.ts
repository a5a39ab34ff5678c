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

/**
 * The turn one write holds. A write of several resources changes them one
 * after the other, each read and stored before the next is read: reading the
 * next gives up the turn of the one before, so two writes never hold a turn
 * each while they wait for the other's.
 */
export class HeldTurn {
  private resource: string | null = null;
  private release: (() => void) | null = null;

  async take(resource: string): Promise<void> {
    if (this.resource === resource) return;
    this.give();
    this.resource = resource;
    this.release = await takeTurn(resource);
  }

  give(): void {
    this.release?.();
    this.release = null;
    this.resource = null;
  }
}
