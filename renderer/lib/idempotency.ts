// One idempotency key per signature of a write: a retry of the same write
// after a failure sends the same key, so the service can recognise it, even
// when another write was tried in between; a changed write gets a new key.
export class IdempotencyKeys {
  private readonly keys = new Map<string, string>();

  constructor(private readonly makeKey: () => string = () => crypto.randomUUID()) {}

  /** The key for this signature: kept for as long as the signature has not succeeded. */
  keyFor(signature: string): string {
    let key = this.keys.get(signature);
    if (key === undefined) {
      key = this.makeKey();
      this.keys.set(signature, key);
    }
    return key;
  }

  /**
   * After a successful write every later attempt is a new write: the keys
   * of attempts left behind go too, so a new write that happens to look the
   * same is never taken for one of them.
   */
  forget(): void {
    this.keys.clear();
  }
}
