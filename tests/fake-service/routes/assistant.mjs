// The panel assistant's free questions: a scripted answer (seeds/assistant.mjs)
// with the actions the page may run, else a general answer.
import { istanbulDate } from '../clock.mjs';
import { needUser } from '../router.mjs';
import { injectedFailure } from './failures.mjs';

const lower = (text) => text.replace(/I/g, 'ı').replace(/İ/g, 'i').toLowerCase();

function figures(state, businessId) {
  const today = istanbulDate(state.now);
  return {
    pending: state.orders.filter((o) => o.businessId === businessId && o.status === 'pending').length,
    today: state.appointments.filter((a) => a.businessId === businessId && a.date === today && a.status !== 'cancelled').length,
  };
}

export default [
  {
    method: 'POST',
    path: '/api/vendor/assistant',
    handle: (ctx) => {
      const denied = needUser(ctx) ?? injectedFailure(ctx, 'POST /api/vendor/assistant');
      if (denied) return denied;
      const { message, businessId } = ctx.body ?? {};
      if (typeof message !== 'string' || !message.trim()) return [400, { error: 'Mesaj boş olamaz' }];
      if (!ctx.state.businesses.some((b) => b.id === businessId)) return [404, { error: 'İşletme bulunamadı' }];
      const text = lower(message);
      const script = (ctx.state.assistantAnswers ?? []).find((a) => a.words.every((w) => text.includes(w)));
      if (!script) {
        return [200, {
          message: 'Bu konuda size panelde yol gösterebilirim. Panel turuyla başlamak ister misiniz?',
          actions: [{ type: 'start_tour', label: 'Panel turunu başlat' }],
        }];
      }
      const values = figures(ctx.state, businessId);
      return [200, {
        message: script.message.replace(/\{(pending|today)\}/g, (_, k) => String(values[k])),
        actions: script.actions ?? [],
      }];
    },
  },
];
