// One idempotency key per signature of a write: a retry of the same write
// after a failure sends the same key, so the service can recognise it; a
// changed write gets a new key.
export class IdempotencyKeys {
  private signature: string | null = null;
  private key: string | null = null;

  constructor(private readonly makeKey: () => string = () => crypto.randomUUID()) {}

  /** The key for this signature: kept while the signature stays the same. */
  keyFor(signature: string): string {
    if (this.key === null || this.signature !== signature) {
      this.signature = signature;
      this.key = this.makeKey();
    }
    return this.key;
  }

  /** After a successful write the next attempt is a new write. */
  forget(): void {
    this.signature = null;
    this.key = null;
  }
}
