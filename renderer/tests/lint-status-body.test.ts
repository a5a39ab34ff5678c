// The rule that keeps a page from sending a status around the kit's status
// change, on planted bodies: what it sees and refuses, and what it leaves be.
import tsParser from '@typescript-eslint/parser';
import { RuleTester } from 'eslint';
import { describe, it } from 'vitest';
import statusBody from '../lint/status-body.mjs';

RuleTester.describe = describe;
RuleTester.it = it;
RuleTester.itOnly = it.only;

const tester = new RuleTester({ languageOptions: { parser: tsParser, ecmaVersion: 2022, sourceType: 'module' } });
const refused = [{ messageId: 'statusBody' }];

tester.run('status-body/no-status-body', statusBody.rules['no-status-body'], {
  valid: [
    // Through the kit's status change: the body is its request's.
    `kit.changeStatus({ path: p, record: { kind: 'order', id }, status: s, drawnFor: 'pending', request: () => ({ method: 'patch', path: '/api/vendor/orders', body: { orderId: id, status: 'confirmed' } }) });`,
    // Other fields, and a status that is not the body's own field.
    `kit.send('patch', '/api/vendor/orders', { orderId: id, paymentStatus: 'paid', cargoCarrier: c });`,
    `kit.send('patch', '/api/vendor/orders', { orderId: id, note: { status: 'x' }.status });`,
    `const body = { name: 'Masa 1' }; other.status = 'x'; kit.send('patch', path, body);`,
    // A body built elsewhere is out of its sight.
    `kit.send('patch', path, changeBody(action, reason));`,
    `kit.send('get', path);`,
  ],
  invalid: [
    { code: `kit.send('patch', '/api/vendor/appointments', { appointmentId: a.id, status, businessId });`, errors: refused },
    { code: `kit.send('patch', '/api/vendor/orders', { orderId, 'status': 'cancelled' });`, errors: refused },
    { code: `kit.send('patch', '/api/vendor/orders', accept ? { orderId, status: 'confirmed' } : { orderId });`, errors: refused },
    { code: `kit.send('patch', path, { ...{ status: 'cancelled' }, orderId } as Record<string, unknown>);`, errors: refused },
    { code: `const body = { status: 'ready' }; kit.send('patch', path, body);`, errors: refused },
    { code: `function f(kit) { const body: Record<string, unknown> = { orderId }; body.status = next; return kit.send('patch', path, body); }`, errors: refused },
    { code: `const base = { status: 'checked_in' }; const body = { ...base, room }; kit.send('put', path, body);`, errors: refused },
  ],
});
