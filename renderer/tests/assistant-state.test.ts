import { beforeEach, describe, expect, it } from 'vitest';
import { askService, resetAssistant, useAssistant, type ReadFailure } from '@/components/assistant/state';

const texts = {
  defaultReply: 'İsteğinizi değerlendirdim.',
  answerFailed: 'Asistan yanıtı alınamadı',
  unavailable: 'Asistan şu an yanıt veremiyor. Biraz sonra tekrar deneyin.',
};
const body = { message: 'Bekleyen siparişleri göster.', businessId: 'b1', branchId: 'br1', locale: 'tr' };

class HttpFailure extends Error {
  constructor(readonly status: number | undefined, readonly serverError?: unknown) {
    super('failed');
  }
}
const readFailure: ReadFailure = (e) =>
  e instanceof HttpFailure ? { status: e.status, error: e.serverError } : { status: undefined, error: undefined };

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const said = () => useAssistant.getState().messages.map((m) => [m.role, m.text, m.actions.map((a) => a.label)]);

beforeEach(() => resetAssistant());

describe('asking the service', () => {
  it('waits for the answer, then shows its message and actions', async () => {
    const answer = deferred<{ data: unknown }>();
    const posted: unknown[] = [];
    const asked = askService(body, texts, (path, b) => (posted.push([path, b]), answer.promise), readFailure);
    expect(useAssistant.getState().waiting).toBe(true);
    answer.resolve({ data: { message: 'Şu an 3 bekleyen siparişiniz var.', actions: [{ type: 'filter_orders', label: 'Siparişleri aç' }] } });
    await asked;
    expect(posted).toEqual([['/api/vendor/assistant', body]]);
    expect(useAssistant.getState().waiting).toBe(false);
    expect(said()).toEqual([['assistant', 'Şu an 3 bekleyen siparişiniz var.', ['Siparişleri aç']]]);
  });

  it.each<[string, unknown, string]>([
    ['a 500 with the service’s error', new HttpFailure(500, 'Asistan servisi bakımda'), 'Asistan servisi bakımda'],
    ['a 400 without one', new HttpFailure(400, ''), 'Asistan yanıtı alınamadı'],
    ['no answer at all', new Error('Network Error'), 'Asistan şu an yanıt veremiyor. Biraz sonra tekrar deneyin.'],
  ])('turns %s into the assistant’s message', async (_, failure, text) => {
    await askService(body, texts, () => Promise.reject(failure), readFailure);
    expect(said()).toEqual([['assistant', text, []]]);
    expect(useAssistant.getState().waiting).toBe(false);
  });

  it('drops an answer that arrives after the conversation ended', async () => {
    const answer = deferred<{ data: unknown }>();
    const asked = askService(body, texts, () => answer.promise, readFailure);
    resetAssistant();
    useAssistant.setState({ waiting: true }); // the next user's own question
    answer.resolve({ data: { message: 'Önceki kullanıcının yanıtı' } });
    await asked;
    expect(said()).toEqual([]);
    expect(useAssistant.getState().waiting).toBe(true);
  });
});
