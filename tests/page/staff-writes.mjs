// What the write tables of the employees and branches pages share: the
// staff and managers are the business's, written from both pages.
export const is = (method, path) => (m, p) => m === method && (typeof path === 'string' ? p === path : path.test(p));
export const b1 = (state) => state.businesses.find((b) => b.id === 'b1');
export const member = (state, id) => state.staff.find((m) => m.id === id);
/** Busy: the control is there and disabled (a row that left after its answer is not busy). */
// Read at once, without waiting: the control may go between a count and a read.
export const busyOf = (control) => control.evaluateAll((els) => els.length === 1 && (els[0].disabled === true || els[0].getAttribute('aria-disabled') === 'true'));
export const sameIds = (shown, stored) => JSON.stringify([...shown].sort()) === JSON.stringify([...stored].sort());
// The staff and their managers are the business's: a write lands in another branch, and after a dropped
// answer the page back in its business shows what is stored.
export const ANOTHER_BRANCH = { branchTo: 'br2', wide: true, again: 1 };
/** For d: the writes refused, so a re-read after one row's answer keeps the other row listed. */
export const refusing = (key) => (state) => {
  state.failures[key] = [500, { error: 'Sunucu şu an yanıt vermiyor' }];
};
// Why a row cannot have a question.
export const ONE_DIALOG = 'one dialog at a time: it stays open, busy, until its answer, so no second row starts meanwhile';
