// Names kept per language ({tr, en, az}) in Chromium against the fake
// service: every place that draws a name the service sends draws it in the
// page's language (Turkish where that language has none), never
// "[object Object]", never an error screen. Two opened panels per language,
// one for the frame and the widget, one walking every page of the cafe and
// the hotel with the dialogs that draw a name, several places checked on
// each; the widget row runs the real widget page on what the real feed sends
// it. Forms edit the Turkish name and keep the others: each form that edits a
// name saves one while another device changes its English name, and the
// service keeps that English name beside the Turkish one typed.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';

const h = pageHarness();
const LANGUAGES = ['tr', 'en', 'az'];
const ERROR_TITLES = /Bir şeyler ters gitti|Something went wrong|Nəsə səhv getdi/;

// Records what the page emits to the shell (the widget's data among it).
function recordEmits() {
  const emit = window.__native__.emit;
  window.__emitted = [];
  window.__native__.emit = (event, payload) => {
    window.__emitted.push({ event, payload });
    return emit(event, payload);
  };
}

/**
 * The panel in `language` on business `business` of the account whose cafe
 * (b11) and hotel (b12) keep their names per language; `name(id)` is the
 * name of a record of the world as the page must draw it: in the language,
 * else in Turkish.
 */
async function open(language, { business = 'b11', page: pageId } = {}) {
  const opened = await h.openPanel({ userId: 'u40', language, record: { version: 3, state: { businessId: business } }, init: recordEmits, page: pageId });
  const s = h.state;
  const cafe = s.businesses.find((b) => b.id === 'b11');
  const records = [
    ...s.businesses, ...s.businesses.flatMap((b) => b.branches), ...s.products, ...(cafe.defaultProducts ?? []), ...s.services,
    ...s.resources, ...s.staff, ...s.servicePackages, ...s.jobCategories, ...s.notifications, ...s.appointments,
  ];
  const drawn = (text) => (typeof text === 'string' ? text : (text[language] ?? text.tr));
  const name = (id, field = 'name') => {
    const record = records.find((r) => r.id === id && r[field] !== undefined);
    assert.ok(record, `no record ${id} with ${field}`);
    return drawn(record[field]);
  };
  return { ...opened, name, drawn };
}

/** Waits until the element shows every text, then holds that it shows no object. */
async function shows(locator, texts, what) {
  let seen = '';
  await h.until(async () => {
    seen = (await locator.textContent().catch(() => '')) ?? '';
    return texts.every((t) => seen.includes(t));
  }, `${what} to show ${texts.join(', ')}`).catch((e) => {
    throw new Error(`${e.message}; it shows: ${seen.slice(0, 500)}`);
  });
  assert.ok(!seen.includes('[object Object]'), `${what} shows [object Object]: ${seen.slice(0, 500)}`);
}

const optionTexts = (select) => select.locator('option').allTextContents();
const EDIT = { tr: 'Düzenle', en: 'Edit', az: 'Redaktə et' };
const OPTIONS = { tr: 'Seçenekler', en: 'Options', az: 'Seçimlər' };

/** Opens a record's edit dialog: a field of it holds the record's Turkish name, the one forms edit. */
async function editShows(page, language, record, turkish, what) {
  await record.getByRole('button', { name: EDIT[language], exact: true }).click();
  const dialog = page.getByRole('dialog');
  const values = () => dialog.locator('input').evaluateAll((els) => els.map((e) => e.value));
  await h.until(async () => (await values()).includes(turkish), `${what} to hold ${turkish}`).catch(async (e) => {
    throw new Error(`${e.message}; its fields hold ${JSON.stringify(await values())}`);
  });
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'hidden' });
}

/** Every page of the sidebar not visited yet, each drawn without an error screen once its reads are in. */
async function visitTheRest(page, problems, visited) {
  const ids = await page.locator('[data-testid="sidebar-entries"] [data-page]').evaluateAll((els) => els.map((e) => e.dataset.page));
  for (const id of ids.filter((x) => !visited.has(x))) {
    visited.add(id);
    await h.goTo(page, id);
    await h.until(async () => (await page.locator('[data-route-loading]:visible').count()) === 0, `the page ${id} to load`);
    await drewAll(page, problems, id);
  }
}

/** No error screen and no page error: the page drew every name it got. */
async function drewAll(page, problems, where = 'the panel') {
  assert.equal(await page.locator('[role="alert"]').filter({ hasText: ERROR_TITLES }).count(), 0, `an error screen on ${where}`);
  assert.ok(!(await page.locator('body').textContent()).includes('[object Object]'), `[object Object] on ${where}`);
  assert.deepEqual(problems, []);
}

describe('names kept per language', () => {
  for (const language of LANGUAGES) {
    it(`${language}: the frame, the dashboard, the messages page and the widget`, async () => {
      const { page, problems, name } = await open(language);
      const branches = [name('br1-dil'), name('br2-dil')];
      const sidebar = page.getByTestId('business-select');
      await h.until(async () => (await optionTexts(sidebar)).includes(name('b11')), 'the business choice');
      assert.deepEqual(await optionTexts(page.getByTestId('branch-select')), branches);
      await shows(page.getByTestId('dashboard-heading'), [name('b11')], 'the dashboard heading');
      await shows(page.getByTestId('today-appointments'), [name('a1-dil', 'serviceName')], "today's appointments");

      await page.getByTestId('notifications-button').click();
      await shows(page.getByTestId('notifications-list'), [name('n41', 'title'), name('n41', 'body'), name('n42', 'title')], 'the notifications');
      await page.keyboard.press('Escape');

      await h.goTo(page, 'mesajlar');
      const businessChoice = page.getByTestId('business-choice');
      await businessChoice.waitFor();
      assert.ok((await optionTexts(businessChoice)).includes(name('b11')));
      assert.deepEqual((await optionTexts(page.getByTestId('branch-choice'))).slice(1), branches);

      // The tray and the widget get plain texts in the page's language.
      const trays = await h.calls(page, 'tray_set_labels');
      assert.ok(trays.length > 0 && trays.every((t) => Object.values(t.payload).every((v) => typeof v === 'string')), JSON.stringify(trays.at(-1)));
      let data = null;
      await h.until(async () => {
        data = await page.evaluate(() => window.__emitted.filter((e) => e.event === 'widget:data').at(-1)?.payload ?? null);
        return data?.state === 'ok';
      }, 'the widget data');
      assert.equal(data.summary.businessName, name('b11'));
      assert.equal(data.summary.nextAppointment.service, name('a1-dil', 'serviceName'));
      await drewAll(page, problems);

      // The real widget page: what the feed sent, then a summary whose name is still kept per language.
      await page.goto(`${h.site.url}/widget.html`);
      const card = page.getByTestId('widget-card');
      await card.waitFor();
      await page.evaluate((payload) => window.__fireNative('widget:data', payload), data);
      await shows(card, [name('b11'), name('a1-dil', 'serviceName')], 'the widget');
      const kept = h.state.businesses.find((b) => b.id === 'b11').name;
      await page.evaluate((payload) => window.__fireNative('widget:data', payload), {
        ...data, summary: { ...data.summary, businessName: kept, nextAppointment: { time: '14:30', service: { tr: 'Kahve tadımı (tr)' } } },
      });
      await shows(page.locator('h1'), [name('b11')], 'the widget header');
      await shows(card, ['14:30 · Kahve tadımı (tr)'], 'the next appointment');
      assert.equal(await page.locator('[data-count]').count(), 3);
      assert.equal(await page.locator('[aria-pressed]').count(), 1);
      await drewAll(page, problems);
    });

    it(`${language}: every page of the cafe and the hotel, and the dialogs that draw a name`, async () => {
      const { page, problems, name, drawn } = await open(language, { page: 'urunler' });
      const s = h.state;
      const visited = new Set(['urunler']);
      const products = page.getByTestId('products-page');
      await page.locator('[role="tab"][data-value="products"]').click();
      await shows(products, [name('ortak_1-dil'), name('bp1-dil')], 'the products');
      assert.deepEqual(await optionTexts(page.getByTestId('products-toolbar').locator('select').first()), [name('br1-dil'), name('br2-dil')]);

      // The edit form shows the Turkish names, variants too, and a product priced by its variants can be saved.
      const bp1 = s.products.find((x) => x.id === 'bp1-dil');
      const storedName = bp1.name;
      await page.locator('[data-testid="entry"][data-entry-id="bp1-dil"] button[title]').first().click();
      const form = page.getByTestId('product-form');
      const values = () => form.locator('input:not([type="checkbox"]):not([type="file"])').evaluateAll((els) => els.map((e) => e.value));
      await h.until(async () => (await values()).includes(storedName.tr), 'the product name in the form');
      const variantNames = await form.getByTestId('variants').locator('input').evaluateAll((els) => els.map((e) => e.value));
      for (const v of bp1.variants) assert.ok(variantNames.includes(v.name.tr), `the variant ${v.name.tr} in ${JSON.stringify(variantNames)}`);
      const save = form.locator('button[type="submit"]');
      assert.ok(await save.isEnabled(), 'the save of a product priced by its variants');
      if (language === 'en') {
        // A name edited in an English panel goes into the Turkish name; the English and Azerbaijani ones stay.
        const field = form.locator('input:not([type="checkbox"]):not([type="file"])').nth((await values()).indexOf(storedName.tr));
        await field.fill('Soğuk Demleme Yeni');
        await save.click();
        await h.until(async () => bp1.name?.tr === 'Soğuk Demleme Yeni', 'the edited name stored');
        assert.deepEqual(bp1.name, { ...storedName, tr: 'Soğuk Demleme Yeni' });
        assert.deepEqual(bp1.variants.map((v) => Object.keys(v.name)), [['tr', 'en', 'az'], ['tr', 'en', 'az']]);
        await form.waitFor({ state: 'hidden' });
        await shows(products, [drawn(bp1.name)], 'the edited product');
      } else {
        await page.keyboard.press('Escape');
        await form.waitFor({ state: 'hidden' });
      }
      await page.locator('[role="tab"][data-value="services"]').click();
      await shows(products, [name('bs1-dil')], 'the services');
      await page.locator('[role="tab"][data-value="packages"]').click();
      await shows(products, [name('pk1-dil', 'title'), name('pk1-dil', 'categoryName')], 'the packages');

      await h.goTo(page, 'pos');
      await shows(page.getByTestId('pos-page'), [name('bp1-dil'), name('ortak_1-dil')], 'the quick sale items');
      assert.deepEqual(await optionTexts(page.getByTestId('pos-branch')), [name('br1-dil'), name('br2-dil')]);

      await h.goTo(page, 'siparisler');
      await shows(page.getByTestId('orders-page'), [`2× ${name('p1-dil')}`], 'the order items');
      await page.locator('[data-order-id="o1-dil"] h3').click();
      const orderDialog = page.getByTestId('order-dialog');
      await shows(orderDialog, [name('b11'), `2× ${name('p1-dil')}`], 'the order dialog');
      await page.keyboard.press('Escape');
      await orderDialog.waitFor({ state: 'hidden' });

      await h.goTo(page, 'calisanlar');
      await shows(page.getByTestId('employees-page'), [name('st2-dil', 'displayName'), name('st1-dil', 'displayName')], 'the staff');
      const st2 = s.staff.find((m) => m.id === 'st2-dil');
      await editShows(page, language, page.getByTestId('staff-table').locator('tr[data-row-id="st2-dil"]'), st2.displayName.tr, 'the staff edit');
      const managers = s.managers.filter((m) => m.businessId === 'b11');
      assert.ok(managers.length > 0, 'the cafe has branch managers');
      await shows(page.getByTestId('managers-section'), [...managers.map((m) => drawn(m.name)), name('br1-dil')], 'the branch managers');

      await h.goTo(page, 'subeler');
      await shows(page.getByTestId('branches-page'), [name('br1-dil'), name('br2-dil')], 'the branches');
      const br2 = s.businesses.find((b) => b.id === 'b11').branches.find((b) => b.id === 'br2-dil');
      await editShows(page, language, page.getByTestId('branch-list').locator('[data-branch-id="br2-dil"]'), br2.name.tr, 'the branch edit');

      await h.goTo(page, 'kampanyalar');
      const campaignCards = page.locator('[data-campaign-id]');
      await h.until(async () => (await campaignCards.count()) > 0, 'the campaigns');
      for (const [id, heading] of await campaignCards.evaluateAll((els) => els.map((e) => [e.dataset.campaignId, e.querySelector('h3')?.textContent]))) {
        assert.equal(heading, drawn(s.campaigns.find((c) => c.campaignId === id).name), `the campaign ${id}`);
      }

      await h.goTo(page, 'icerik-uyarilari');
      await shows(page.getByTestId('alert-list'), s.contentReports.filter((a) => a.businessId === 'b11').map((a) => drawn(a.targetNameSnapshot)), 'the content alerts');

      await h.goTo(page, 'ayarlar');
      await page.locator('[role="tab"][data-value="reviews"]').click();
      const catalogue = page.getByTestId('catalog-reviews');
      await catalogue.locator('button[aria-expanded]').first().click();
      await shows(catalogue, s.catalogReviews.filter((r) => r.businessId === 'b11').map((r) => drawn(r.targetName)), 'the catalogue reviews');
      visited.add('pos').add('siparisler').add('calisanlar').add('subeler').add('kampanyalar').add('icerik-uyarilari').add('ayarlar');
      await visitTheRest(page, problems, visited);

      await page.getByTestId('business-select').selectOption('b12');
      await h.goTo(page, 'otel-odalar');
      await shows(page.getByTestId('rooms-page'), [name('r101-dil'), name('r204-dil')], 'the rooms');
      await editShows(page, language, page.locator('[data-room-card="r101-dil"]'), s.resources.find((r) => r.id === 'r101-dil').name.tr, 'the room edit');
      await h.goTo(page, 'otel');
      await shows(page.getByTestId('hotel-page'), [name('r101-dil'), name('r102-dil')], 'the front desk');
      await h.goTo(page, 'rezervasyonlar');
      const rv2 = s.reservations.find((r) => r.id === 'rv2-dil');
      await shows(page.locator('[data-reservation-id="rv2-dil"]'), [rv2.resourceNames.map(drawn).join(', ')], 'the reservation rooms');
      await visitTheRest(page, problems, new Set(['otel-odalar', 'otel', 'rezervasyonlar']));
      await drewAll(page, problems);
    });
  }
});

// The forms that edit a name: where each is, how it opens on the record, and
// the stored record its name lives in (looked up afresh: a whole-list write
// stores new records).
const FORMS = [
  {
    what: 'product and its variant', business: 'b11', page: 'urunler', tab: 'products',
    record: (s) => s.products.find((x) => x.id === 'bp1-dil'), names: (r) => [[r, 'name'], [r.variants[0], 'name']],
    open: (page) => page.locator('[data-testid="entry"][data-entry-id="bp1-dil"] button[title]').first().click(),
    dialog: (page) => page.getByTestId('product-form'),
  },
  {
    what: 'option group', business: 'b11', page: 'urunler', tab: 'products', listed: false,
    record: (s) => s.products.find((x) => x.id === 'bp1-dil'), names: (r) => [[r.optionGroups[0], 'name'], [r.optionGroups[0].options[1], 'name']],
    open: (page, language) => page.locator('[data-testid="entry"][data-entry-id="bp1-dil"]').getByRole('button', { name: OPTIONS[language], exact: true }).click(),
    dialog: (page) => page.getByTestId('modifiers-dialog'),
  },
  {
    // The branch's own copy once saved; until then the shared entry it starts from.
    what: 'shared product edited for one branch', business: 'b11', page: 'urunler', tab: 'products',
    record: (s) =>
      s.products.find((x) => x.ortakProductId === 'ortak_1-dil' && x.branchId === 'br1-dil') ??
      s.businesses.find((b) => b.id === 'b11').defaultProducts.find((x) => x.id === 'ortak_1-dil'),
    names: (r) => [[r, 'name']],
    open: async (page) => {
      await page.locator('[data-testid="entry"][data-entry-id="ortak_1-dil"] button[title]').first().click();
      const scope = page.getByTestId('scope-dialog');
      await scope.locator('input[type="radio"]').nth(1).check();
      await scope.locator('button[type="submit"]').click();
    },
    dialog: (page) => page.getByTestId('product-form'),
  },
  {
    what: 'service', business: 'b11', page: 'urunler', tab: 'services',
    record: (s) => s.services.find((x) => x.id === 'bs1-dil'), names: (r) => [[r, 'name']],
    open: (page) => page.locator('[data-testid="entry"][data-entry-id="bs1-dil"] button[title]').first().click(),
    dialog: (page) => page.getByRole('dialog'),
  },
  {
    what: 'package', business: 'b11', page: 'urunler', tab: 'packages',
    record: (s) => s.servicePackages.find((x) => x.id === 'pk1-dil'), names: (r) => [[r, 'title']],
    open: (page, language) => page.locator('[data-package-id="pk1-dil"]').getByRole('button', { name: EDIT[language], exact: true }).click(),
    dialog: (page) => page.getByTestId('package-form'),
  },
  {
    what: 'staff member', business: 'b11', page: 'calisanlar',
    record: (s) => s.staff.find((m) => m.id === 'st2-dil'), names: (r) => [[r, 'displayName']],
    open: (page, language) => page.getByTestId('staff-table').locator('tr[data-row-id="st2-dil"]').getByRole('button', { name: EDIT[language], exact: true }).click(),
    dialog: (page) => page.getByRole('dialog'),
  },
  {
    what: 'branch', business: 'b11', page: 'subeler',
    record: (s) => s.businesses.find((b) => b.id === 'b11').branches.find((b) => b.id === 'br1-dil'), names: (r) => [[r, 'name']],
    open: (page, language) => page.getByTestId('branch-list').locator('[data-branch-id="br1-dil"]').getByRole('button', { name: EDIT[language], exact: true }).click(),
    dialog: (page) => page.getByRole('dialog'),
  },
  {
    what: 'room', business: 'b12', page: 'otel-odalar',
    record: (s) => s.resources.find((r) => r.id === 'r101-dil'), names: (r) => [[r, 'name']],
    open: (page, language) => page.locator('[data-room-card="r101-dil"]').getByRole('button', { name: EDIT[language], exact: true }).click(),
    dialog: (page) => page.getByTestId('room-dialog'),
  },
  // The business's own categories, on either page that keeps them: the list is the record, a category's entry the name.
  ...[['subeler', 'category-list', 0], ['urunler', 'custom-categories', 1]].map(([page, list, i]) => ({
    what: `category (${page})`, business: 'b11', page, tab: 'categories',
    record: (s) => s.businesses.find((b) => b.id === 'b11').customCategories, names: (stored) => [[stored, i]],
    open: (opened) => opened.getByTestId(list).locator('li').nth(i).locator('button[title]').click(),
    dialog: (opened) => opened.getByTestId('category-form'),
  })),
  {
    what: 'campaign', business: 'b11', page: 'kampanyalar',
    record: (s) => s.campaigns.find((c) => c.campaignId === 'k1-dil'), names: (r) => [[r, 'name']],
    open: (page, language) => page.locator('[data-campaign-id="k1-dil"]').getByRole('button', { name: EDIT[language], exact: true }).click(),
    dialog: (page) => page.getByTestId('campaign-form'),
  },
];

describe('a name edited in a form, kept per language', () => {
  for (const [i, form] of FORMS.entries()) {
    // The forms take the languages in turn: a panel in any language edits the Turkish name.
    const language = LANGUAGES[i % LANGUAGES.length];
    it(`${language}: the ${form.what} form keeps the English name changed elsewhere meanwhile`, async () => {
      const { page, problems, drawn } = await open(language, { business: form.business, page: form.page });
      if (form.tab) await page.locator(`[role="tab"][data-value="${form.tab}"]`).click();
      const before = form.names(form.record(h.state)).map(([r, field]) => structuredClone(r[field]));
      await form.open(page, language);
      const dialog = form.dialog(page);
      const fields = dialog.locator('input:not([type="checkbox"]):not([type="file"]):not([type="radio"])');
      const values = () => fields.evaluateAll((els) => els.map((e) => e.value));
      for (const n of before) await h.until(async () => (await values()).includes(n.tr), `the ${form.what} form to hold ${n.tr}`);

      // Another device renames it in English after the form opened.
      form.names(form.record(h.state)).forEach(([r, field], k) => {
        r[field] = { ...r[field], en: `Başka cihaz ${k} (en)` };
      });
      for (const [k, n] of before.entries()) await fields.nth((await values()).indexOf(n.tr)).fill(`Yeni ad ${k}`);
      await dialog.locator('button[type="submit"]').click();

      const want = before.map((n, k) => ({ ...n, en: `Başka cihaz ${k} (en)`, tr: `Yeni ad ${k}` }));
      const stored = () => form.names(form.record(h.state)).every(([r, field], k) => r[field]?.tr === want[k].tr);
      await h.until(async () => stored(), `the ${form.what} name stored`).catch(async (e) => {
        throw new Error(`${e.message}; the form says: ${(await dialog.textContent().catch(() => '')).slice(0, 300)}`);
      });
      await dialog.waitFor({ state: 'hidden' });
      assert.deepEqual(form.names(form.record(h.state)).map(([r, field]) => r[field]), want);
      // Read back, the page draws it in its language (option groups are drawn in their own dialog only).
      if (form.listed !== false) await shows(page.locator('body'), [drawn(want[0])], `the saved ${form.what}`);
      else {
        await form.open(page, language);
        await h.until(async () => (await values()).includes(want[0].tr), `the ${form.what} form to hold ${want[0].tr} again`);
        await page.keyboard.press('Escape');
      }
      await drewAll(page, problems);
    });
  }

  it('en: a variant named without Turkish keeps its languages as they are when its list is saved', async () => {
    const product = () => h.state.products.find((x) => x.id === 'bp1-dil');
    const name = { en: 'Large', az: 'Böyük' };
    product().variants[1].name = name;
    const { page, problems } = await open('en', { page: 'urunler' });
    await page.locator('[role="tab"][data-value="products"]').click();
    await page.locator('[data-testid="entry"][data-entry-id="bp1-dil"] button[title]').first().click();
    const form = page.getByTestId('product-form');
    // The form shows the English name in the Turkish field; the user changes only the first variant's price.
    const variants = form.getByTestId('variants').locator('input');
    await h.until(async () => (await variants.evaluateAll((els) => els.map((e) => e.value))).includes(name.en), 'the variants in the form');
    await variants.nth(1).fill('115');
    await form.locator('button[type="submit"]').click();
    await h.until(async () => product().variants[0].price === 115, 'the variants stored');
    assert.deepEqual(product().variants[1].name, name);
    await drewAll(page, problems);
  });
});
