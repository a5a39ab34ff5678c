// Nothing moves under a click when a read answers: the tabs, figures and bars
// a read draws above a page's controls hold their place while it loads. Each
// row holds one read's answer, notes where the controls are, lets the answer
// go and checks that none of them moved.
//
// A row:
//   name, page, record (the stored page record), prepare(state)
//   held(method, path, query)  whether this request's answer is held
//   controls(page)  named locators of the controls below what the read draws
//   answered(page)  waits until what the read draws is there
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { istanbulDate } from '../fake-service/model.mjs';
import { pageHarness } from './harness.mjs';

const h = pageHarness();
const HOTEL = { version: 3, state: { businessId: 'b2' } };
const GARAGE = { version: 3, state: { businessId: 'b3' } };
const tab = (page, name) => page.getByRole('tab', { name: new RegExp(`^${name}`) });
const counted = (page, name) => tab(page, name).locator('[data-count]').waitFor();

function order(id, status) {
  return {
    id, businessId: 'b1', branchId: 'br1', orderNumber: Number(id.replace(/\D/g, '')), status,
    items: [{ productId: 'p2', productName: 'Latte', quantity: 1, price: 120 }], subtotal: 120, deliveryFee: 0, total: 120,
    deliveryType: 'takeaway', paymentStatus: 'unpaid', createdAt: new Date().toISOString(), customerName: 'Ali',
  };
}

const ORDERS = (state) => {
  state.orders = [
    ...Array.from({ length: 12 }, (_, i) => order(`o${10 + i}`, 'pending')),
    order('o1', 'scheduled'),
    order('o2', 'confirmed'),
    ...Array.from({ length: 15 }, (_, i) => order(`o${40 + i}`, 'delivered')),
  ];
};
const orderControls = (page) => ({
  'Paket Talepleri': tab(page, 'Paket Talepleri'),
  'Tamamlandı': tab(page, 'Tamamlandı'),
  'Aktif': tab(page, 'Aktif'),
  search: page.getByTestId('order-search'),
});

const ROWS = [
  {
    name: 'orders: the open list draws the figures and the open tabs\' counts',
    page: 'siparisler',
    prepare: ORDERS,
    held: (method, path, query) => method === 'GET' && path === '/api/vendor/orders' && query.get('status') !== 'closed',
    controls: orderControls,
    answered: (page) => counted(page, 'Planlandı'),
  },
  {
    name: 'orders: the completed orders\' own read draws their count',
    page: 'siparisler',
    prepare: ORDERS,
    held: (method, path, query) => method === 'GET' && path === '/api/vendor/orders' && query.get('status') === 'closed',
    controls: orderControls,
    answered: (page) => counted(page, 'Tamamlandı'),
  },
  {
    name: 'hotel: the stays draw the day figures and the requests\' count',
    page: 'otel',
    record: HOTEL,
    held: (method, path) => method === 'GET' && path === '/api/businesses/deniz-otel/stays',
    controls: (page) => ({ 'Rezervasyon Talepleri': tab(page, 'Rezervasyon Talepleri'), 'Misafirler': tab(page, 'Misafir') }),
    answered: (page) => page.getByTestId('hotel-figures').waitFor(),
  },
  {
    name: 'customers: the list draws the figures and the tabs\' counts',
    page: 'musteriler',
    held: (method, path) => method === 'GET' && path === '/api/vendor/customers',
    controls: (page) => ({ search: page.getByTestId('customer-search'), 'Engelliler': tab(page, 'Engelliler'), sort: page.getByTestId('customer-sort') }),
    answered: (page) => page.getByTestId('customer-stats').waitFor(),
  },
  {
    name: 'customers: a list answered without figures keeps their place',
    page: 'musteriler',
    prepare: (state) => {
      state.customersPlainList = ['b1'];
    },
    held: (method, path) => method === 'GET' && path === '/api/vendor/customers',
    controls: (page) => ({ search: page.getByTestId('customer-search'), 'Engelliler': tab(page, 'Engelliler'), sort: page.getByTestId('customer-sort') }),
    answered: (page) => counted(page, 'Engelliler'),
  },
  {
    name: 'appointments: the day\'s blocked times draw their bar above the tabs',
    page: 'randevular',
    prepare: (state) => {
      state.blockedTimes = [{ id: 'bt-held', businessId: 'b1', date: istanbulDate(new Date()), allDay: true, startTime: null, endTime: null }];
    },
    held: (method, path) => method === 'GET' && path === '/api/vendor/appointments/blocked',
    controls: (page) => ({ 'İptal': tab(page, 'İptal'), 'Tümü': tab(page, 'Tümü'), search: page.getByTestId('appointment-search') }),
    answered: (page) => page.getByTestId('blocked-times').getByText('(1)').waitFor(),
  },
  {
    name: 'appointments: the day\'s list draws the tabs\' counts',
    page: 'randevular',
    held: (method, path) => method === 'GET' && path === '/api/vendor/appointments',
    controls: (page) => ({ 'İptal': tab(page, 'İptal'), 'Tamamlandı': tab(page, 'Tamamlandı'), search: page.getByTestId('appointment-search') }),
    answered: (page) => counted(page, 'Tümü'),
  },
  {
    name: 'service tracking: the requests draw the figures and the tabs\' counts',
    page: 'servis-takip',
    record: GARAGE,
    held: (method, path) => method === 'GET' && path === '/api/vendor/service-orders',
    controls: (page) => ({ 'İptal': tab(page, 'İptal'), 'Hazır': tab(page, 'Hazır'), search: page.getByTestId('service-search') }),
    answered: (page) => counted(page, 'Tümü'),
  },
];

async function boxes(controls) {
  const out = {};
  for (const [name, control] of Object.entries(controls)) {
    await control.waitFor();
    const { x, y } = await control.boundingBox();
    out[name] = [Math.round(x), Math.round(y)];
  }
  return out;
}

describe('controls hold their place while the reads above them answer', () => {
  for (const row of ROWS) {
    it(row.name, async () => {
      row.prepare?.(h.state);
      let release;
      const held = new Promise((r) => {
        release = r;
      });
      let asked = false;
      h.state.holdAnswer = (method, path, query) => {
        if (!row.held(method, path, query)) return null;
        asked = true;
        return held;
      };
      const { page, problems } = await h.openPanel({ page: row.page, record: row.record, viewport: { width: 1280, height: 900 } });
      await h.until(() => asked, 'the held read asked');
      const before = await boxes(row.controls(page));
      h.state.holdAnswer = null;
      release();
      await row.answered(page);
      await h.settled();
      assert.deepEqual(await boxes(row.controls(page)), before, 'a control moved when the read answered');
      assert.deepEqual(problems, []);
    });
  }

  it('orders: a press on a tab as the reads answer opens that tab', async () => {
    ORDERS(h.state);
    let release;
    const held = new Promise((r) => {
      release = r;
    });
    h.state.holdAnswer = (method, path) => (method === 'GET' && path === '/api/vendor/orders' ? held : null);
    const { page, problems } = await h.openPanel({ page: 'siparisler', viewport: { width: 1280, height: 900 } });
    const requests = tab(page, 'Paket Talepleri');
    await requests.waitFor();
    const { x, y, width, height } = await requests.boundingBox();
    h.state.holdAnswer = null;
    release();
    await counted(page, 'Planlandı');
    await counted(page, 'Tamamlandı');
    // Where the pointer was when the user aimed, pressed after the counts came.
    await page.mouse.click(x + width / 2, y + height / 2);
    await h.until(async () => (await requests.getAttribute('aria-selected')) === 'true', 'the package requests tab chosen', 5_000);
    assert.deepEqual(problems, []);
  });
});
