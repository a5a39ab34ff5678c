// Every write of the settings page through the four checks of the write
// table (an answer after a switch lands nowhere, a change stored elsewhere
// survives, no start after a failed read, each row busy until its own
// answer), and the page's time fields read and saved as typed.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pageHarness } from './harness.mjs';
import { leaveAsked, writeTable } from './write-table.mjs';

const h = pageHarness();

const BUSINESS_READ = 'GET /api/vendor/businesses?businessId';
const cafe = (state) => state.businesses.find((b) => b.id === 'b1');
const branch = (state, id = 'br1') => cafe(state).branches.find((b) => b.id === id);

const tab = (ctx, name) => ctx.slot.getByRole('tab', { name, exact: true }).click();
const save = (ctx) => ctx.slot.getByTestId('settings-save').click();
const savedMark = async (ctx) => (await ctx.slot.getByTestId('save-bar-text').textContent()) === '✓ Kaydedildi.';
const generalReady = (ctx) => ctx.slot.getByTestId('general-tab').waitFor();
// A control gone with its answer (a reply box closed) is not busy.
const busyMark = (locator) => () => locator.evaluateAll((els) => els.some((e) => e.getAttribute('aria-busy') === 'true'));

// The settings form of the central branch, saved per tab.
// The tab a question chose stays chosen: the general tab is chosen again between two.
const branchForm = {
  page: 'ayarlar', business: 'b1', branch: 'br1', ready: generalReady, switchBranch: 'br2', shows: savedMark, failRead: BUSINESS_READ,
  reset: (ctx) => tab(ctx, 'Genel'),
};
const branchSave = (method, path) => method === 'PATCH' && path === '/api/vendor/businesses/branches';
const businessSave = (method, path) => method === 'PUT' && path === '/api/vendor/businesses';

async function openReviews(ctx) {
  await tab(ctx, 'Yorumlar');
  await ctx.slot.getByTestId('review-rows').waitFor();
}

async function openCatalog(ctx) {
  const card = ctx.slot.getByTestId('catalog-reviews');
  const toggle = card.getByRole('button', { name: /Ürün ve hizmet yorumları/ });
  if ((await toggle.getAttribute('aria-expanded')) !== 'true') await toggle.click();
  await card.locator('[data-catalog-review="cr1"]').waitFor();
}

/** Another page opened while the settings save runs (its form left to that save). */
async function leaveFor(ctx, pageId) {
  await ctx.page.locator(`[data-testid="sidebar-entries"] [data-page="${pageId}"]`).click();
  const guard = ctx.page.getByTestId('unsaved-dialog');
  const opened = ctx.page.locator(`[data-page="${pageId}"][aria-current="page"]`);
  await h.until(async () => (await guard.isVisible()) || (await opened.count()) > 0, 'the other page');
  if (await guard.isVisible()) await leaveAsked(guard);
  return ctx.page.locator(`main#icerik [data-panel-slot="${pageId}"]`);
}

/** The second write of the same record at once: "Gel Al" switched on and saved on the payments page. */
async function takeAwayOnPayments(ctx) {
  const payments = await leaveFor(ctx, 'odeme');
  await payments.getByTestId('method-cash').and(payments.locator(':enabled')).waitFor();
  await payments.getByTestId('feature-takeAway').click();
  await payments.getByRole('button', { name: 'Kaydet' }).click();
}
const takeAwayOn = (features) => features?.takeAway === true;

const switchOn = async (locator) => (await locator.getAttribute('aria-checked')) === 'true';
/** Back where a refused save was left, its tab shows what was sent there again, unsaved. */
const backOnTab = (name, shows) => async (ctx) => {
  await tab(ctx, name);
  return shows(ctx);
};
const deliveryOffBack = backOnTab('Özellikler', async (ctx) => !(await switchOn(ctx.slot.getByTestId('switch-delivery'))));

const SITE_REVIEWS = ['site-rv2', 'site-rv3'];
const CATALOG_REVIEWS = ['cr1', 'cr3'];
const DEVICES = ['sess-web', 'sess-android'];
// The rating the service keeps for a fetched Google page.
const SAVED_RATING = '4.7';

writeTable(h, [
  {
    ...branchForm,
    name: 'settings: save the general tab of a branch',
    skip: { b2: 'not a status change', d: 'one form of one record: no two rows to start' },
    start: async (ctx, i = 0) => {
      if (i === 1) return takeAwayOnPayments(ctx);
      await ctx.slot.getByTestId('field-phone').fill('+90 216 111 22 33');
      await save(ctx);
    },
    // The second at the same time on the payments page, which writes the same branch.
    twoAtOnce: true,
    bothKept: (state) => branch(state).phone === '+90 216 111 22 33' && takeAwayOn(branch(state).features),
    request: branchSave,
    changeElsewhere: (state) => void (branch(state).email = 'merkez@aysekafe.test'),
    kept: (state) => branch(state).email === 'merkez@aysekafe.test' && branch(state).phone === '+90 216 111 22 33',
    edit: (ctx, i) => ctx.slot.getByTestId('field-phone').fill(`+90 216 111 22 3${3 + i}`),
    save,
    // A name typed while a phone save runs.
    typeWhileSaving: (ctx) => ctx.slot.getByTestId('field-name').fill('Merkez Şube'),
    typedShows: async (ctx) => (await ctx.slot.getByTestId('field-name').inputValue()) === 'Merkez Şube',
    // Refused after the owner left for the seaside branch: back in the central one, its phone is there to save again.
    typedBack: async (ctx) => (await ctx.slot.getByTestId('field-phone').inputValue()) === '+90 216 111 22 33',
  },
  {
    name: 'settings: save the general tab of a business without branches',
    skip: { b2: 'not a status change', d: 'one form of one record: no two rows to start' },
    page: 'ayarlar',
    business: 'b1',
    setup: (state) => void (cafe(state).branches = []),
    ready: generalReady,
    start: async (ctx, i = 0) => {
      if (i === 1) return takeAwayOnPayments(ctx);
      await ctx.slot.getByTestId('field-instagram').fill('ayse.kafe');
      await save(ctx);
    },
    // The second at the same time on the payments page, which writes the business's own features.
    twoAtOnce: true,
    bothKept: (state) => cafe(state).socialMedia?.instagram === 'ayse.kafe' && takeAwayOn(cafe(state).features),
    edit: (ctx, i) => ctx.slot.getByTestId('field-instagram').fill(['ayse.kafe', 'ayse.kafe.resmi'][i]),
    save,
    // The name typed while the Instagram address saves.
    typeWhileSaving: (ctx) => ctx.slot.getByTestId('field-name').fill('Ayşe Kafe Moda'),
    typedShows: async (ctx) => (await ctx.slot.getByTestId('field-name').inputValue()) === 'Ayşe Kafe Moda',
    request: businessSave,
    switchTo: 'b2',
    changeElsewhere: (state) => void (cafe(state).socialMedia = { ...cafe(state).socialMedia, facebook: 'aysekafe.fb', tiktok: 'aysekafe' }),
    kept: (state) => JSON.stringify(cafe(state).socialMedia) === JSON.stringify({ instagram: 'ayse.kafe', facebook: 'aysekafe.fb', tiktok: 'aysekafe' }),
    failRead: BUSINESS_READ,
  },
  {
    ...branchForm,
    name: 'settings: save the hours',
    skip: { b2: 'not a status change', d: 'one form of one record: no two rows to start' },
    start: async (ctx, i = 0) => {
      if (i === 1) return takeAwayOnPayments(ctx);
      await tab(ctx, 'Saatler');
      await ctx.slot.getByTestId('day-open-6').click();
      await save(ctx);
    },
    request: branchSave,
    // Tuesday changed on another device after the page read the hours.
    changeElsewhere: (state) => {
      const hours = structuredClone(cafe(state).channelWorkingHours);
      hours.general[1] = { day: 'Salı', closed: false, timeRanges: [{ open: '10:00', close: '18:00' }] };
      cafe(state).channelWorkingHours = hours;
    },
    kept: (state) => {
      const week = branch(state).channelWorkingHours?.general ?? [];
      return week[1]?.timeRanges[0]?.open === '10:00' && week[6]?.closed === true;
    },
    // The second at the same time on the payments page, which writes the same branch.
    twoAtOnce: true,
    bothKept: (state) => branch(state).channelWorkingHours?.general?.[6]?.closed === true && takeAwayOn(branch(state).features),
    edit: async (ctx, i) => {
      await tab(ctx, 'Saatler');
      await ctx.slot.getByTestId(`day-open-${6 - i}`).click();
    },
    save,
    // Monday's closing typed while Sunday's save runs.
    typeWhileSaving: async (ctx) => {
      const field = ctx.slot.getByTestId('day-0').getByLabel('Kapanış').first();
      await field.fill('21:00');
      await field.press('Tab');
    },
    typedShows: async (ctx) => (await ctx.slot.getByTestId('day-0').getByLabel('Kapanış').first().inputValue()) === '21:00',
    // Sunday closed again.
    typedBack: backOnTab('Saatler', async (ctx) => !(await switchOn(ctx.slot.getByTestId('day-open-6')))),
  },
  {
    ...branchForm,
    name: 'settings: save the features',
    skip: { b2: 'not a status change', d: 'one form of one record: no two rows to start' },
    start: async (ctx, i = 0) => {
      if (i === 1) return takeAwayOnPayments(ctx);
      await tab(ctx, 'Özellikler');
      await ctx.slot.getByTestId('switch-delivery').click();
      await save(ctx);
    },
    request: branchSave,
    // The payments page switched wifi on for this branch meanwhile.
    changeElsewhere: (state) => void (branch(state).features = { ...branch(state).features, wifi: true }),
    kept: (state) => branch(state).features.wifi === true && branch(state).features.delivery === false,
    // The second at the same time on the payments page, which writes the same branch's features.
    twoAtOnce: true,
    bothKept: (state) => branch(state).features.delivery === false && takeAwayOn(branch(state).features),
    // Delivery off; for the save while typing, wifi (switched on elsewhere) off.
    edit: async (ctx, i) => {
      await tab(ctx, 'Özellikler');
      await ctx.slot.getByTestId(['switch-delivery', 'switch-wifi'][i]).click();
    },
    save,
    // Parking switched on while the wifi save runs.
    typeWhileSaving: (ctx) => ctx.slot.getByTestId('switch-parking').click(),
    typedShows: (ctx) => switchOn(ctx.slot.getByTestId('switch-parking')),
    typedBack: deliveryOffBack,
  },
  {
    ...branchForm,
    name: 'settings: save the features answered in another business',
    skip: { b: 'asked by the row of the same write above', b2: 'not a status change', b3: 'asked by the row of the same write above', c: 'asked by the row of the same write above', d: 'one form of one record: no two rows to start', e: 'asked by the row of the same write above', f: 'asked by the row of the same write above' },
    switchBranch: undefined,
    switchTo: 'b2',
    failRead: undefined,
    start: async (ctx) => {
      await tab(ctx, 'Özellikler');
      await ctx.slot.getByTestId('switch-delivery').click();
      await save(ctx);
    },
    request: branchSave,
    typedBack: deliveryOffBack,
  },
  {
    ...branchForm,
    name: 'settings: save the gallery',
    skip: { b2: 'not a status change', d: 'one form of one record: no two rows to start' },
    start: async (ctx, i = 0) => {
      if (i === 1) {
        // The delivery zones page writes the same business record.
        const zones = await leaveFor(ctx, 'teslimat-bolgeleri');
        const group = zones.locator('[data-district="Çankaya"]');
        await group.waitFor();
        const closed = group.getByRole('button', { expanded: false });
        if ((await closed.count()) > 0) await closed.click();
        await group.locator('[data-zone-id="ankaya-ayranci-mah"]').getByRole('checkbox').check();
        await zones.getByTestId('zone-footer').getByRole('button', { name: 'Kaydet' }).click();
        return;
      }
      await tab(ctx, 'Galeri');
      await ctx.slot.getByTestId('gallery-grid').getByRole('button', { name: 'Kaldır' }).first().click();
      await save(ctx);
    },
    request: businessSave,
    changeElsewhere: (state) => void cafe(state).gallery.push('https://localhost/uploads/b1/gallery/teras.png'),
    kept: (state) => JSON.stringify(cafe(state).gallery) === JSON.stringify(['https://localhost/uploads/b1/gallery/salon.png', 'https://localhost/uploads/b1/gallery/teras.png']),
    twoAtOnce: true,
    bothKept: (state) => JSON.stringify(cafe(state).gallery) === JSON.stringify(['https://localhost/uploads/b1/gallery/salon.png']) && cafe(state).deliveryNeighborhoods.includes('ankaya-ayranci-mah'),
    // The first picture removed (for the save while typing, the one that is first then).
    edit: async (ctx) => {
      await tab(ctx, 'Galeri');
      await ctx.slot.getByTestId('gallery-grid').getByRole('button', { name: 'Kaldır' }).first().click();
    },
    save,
    // The last picture removed too while the save runs.
    typeWhileSaving: (ctx) => ctx.slot.getByTestId('gallery-grid').getByRole('button', { name: 'Kaldır' }).first().click(),
    typedShows: async (ctx) => (await ctx.slot.getByTestId('gallery-grid').getByRole('button', { name: 'Kaldır' }).count()) === 0,
    // The first picture removed again.
    typedBack: backOnTab('Galeri', async (ctx) => (await ctx.slot.getByTestId('gallery-grid').getByRole('button', { name: 'Kaldır' }).count()) === 1),
  },
  {
    ...branchForm,
    name: 'settings: save the payment methods',
    // Its form is seeded once per business and branch: put back in place, it keeps what the question
    // before saved over the fresh data, so the page loads anew.
    reload: true,
    skip: { b2: 'not a status change', d: 'one form of one record: no two rows to start', e: "asked by the payments page's row of the payment methods, which saves this tab at once with it" },
    start: async (ctx) => {
      await tab(ctx, 'Ödeme');
      const cash = ctx.slot.getByTestId('method-cash');
      await h.until(async () => await cash.isEnabled(), 'the payment settings');
      await cash.click();
      await save(ctx);
    },
    request: (method, path) => method === 'PUT' && path === '/api/vendor/payment-settings',
    changeElsewhere: (state) => void (state.paymentSettings['b1|br1'].online.installments = [1, 3, 6, 9]),
    kept: (state) => JSON.stringify(state.paymentSettings['b1|br1']) === JSON.stringify({ cash: { enabled: false }, online: { enabled: true, installments: [1, 3, 6, 9] } }),
    failRead: 'GET /api/vendor/payment-settings',
    // Cash switched off (and on again) while the page reads again.
    edit: async (ctx) => {
      await tab(ctx, 'Ödeme');
      const cash = ctx.slot.getByTestId('method-cash');
      await h.until(async () => await cash.isEnabled(), 'the payment settings');
      await cash.click();
    },
    save,
    // "Gel Al" switched on while the methods save.
    typeWhileSaving: (ctx) => ctx.slot.getByTestId('feature-takeAway').click(),
    typedShows: (ctx) => switchOn(ctx.slot.getByTestId('feature-takeAway')),
    // Cash switched off again.
    typedBack: backOnTab('Ödeme', async (ctx) => !(await switchOn(ctx.slot.getByTestId('method-cash')))),
  },
  {
    ...branchForm,
    name: 'settings: upload a logo',
    skip: { b: "the upload stores a file only: its address goes into the unsaved form, which the general tab's save writes", b2: 'not a status change', b3: 'no form: a file chosen', d: 'one form of one record: no two rows to start', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a file chosen' },
    start: (ctx) => ctx.slot.getByTestId('logo-file').setInputFiles({ name: 'logo.png', mimeType: 'image/png', buffer: Buffer.from('png') }),
    request: (method, path) => method === 'POST' && path === '/api/upload',
    // A logo picked for the central branch never lands in the seaside branch's form.
    shows: async (ctx) => (await ctx.slot.getByTestId('logo-image').count()) > 0,
  },
  {
    name: 'settings: reply to a site review',
    skip: { b2: 'not a status change', e: 'each write sends one record of its own: no stored list is written whole', f: 'asked by the settings reviews cases, where the box is the one typed into: a reply typed while one is sent stays, and leaving then asks' },
    page: 'ayarlar',
    business: 'b1',
    branch: 'br1',
    ready: openReviews,
    // The customer edited the review after the page read it.
    changeElsewhere: (state) => void (state.siteReviews.find((r) => r.id === 'rv2').comment = 'Servis yavaştı, tatlılar güzeldi.'),
    kept: (state) => {
      const review = state.siteReviews.find((r) => r.id === 'rv2');
      return review.comment === 'Servis yavaştı, tatlılar güzeldi.' && review.reply === 'Teşekkür ederiz.';
    },
    // The reply typed, left in its box while the page reads again.
    edit: async (ctx) => {
      const row = ctx.slot.locator(`[data-review="${SITE_REVIEWS[0]}"]`);
      await row.getByRole('button', { name: 'Yanıtla' }).click();
      await row.getByPlaceholder('Yanıtınızı yazın...').fill('Teşekkür ederiz.');
    },
    save: (ctx) => ctx.slot.locator(`[data-review="${SITE_REVIEWS[0]}"]`).getByRole('button', { name: 'Gönder' }).click(),
    // Refused after the owner left for another business: back here, the reply waits in its box.
    typedBack: async (ctx) => {
      const box = ctx.slot.locator(`[data-review="${SITE_REVIEWS[0]}"]`).getByPlaceholder('Yanıtınızı yazın...');
      return (await box.count()) > 0 && (await box.inputValue()) === 'Teşekkür ederiz.';
    },
    start: async (ctx, i = 0) => {
      const row = ctx.slot.locator(`[data-review="${SITE_REVIEWS[i]}"]`);
      await row.getByRole('button', { name: 'Yanıtla' }).click();
      await row.getByPlaceholder('Yanıtınızı yazın...').fill('Teşekkür ederiz.');
      await row.getByRole('button', { name: 'Gönder' }).click();
    },
    request: (method, path) => method === 'PUT' && path === '/api/reviews',
    switchTo: 'b2',
    // The site's reviews are the business's: a reply answered in another branch shows there.
    branchTo: 'br2',
    wide: true,
    again: 1,
    landed: async (ctx, i) => {
      await openReviews(ctx);
      const row = ctx.slot.locator(`[data-review="${SITE_REVIEWS[i]}"]`);
      return (await row.getByText('Teşekkür ederiz.').count()) > 0 && (await row.getByRole('button', { name: 'Gönder' }).count()) === 0;
    },
    failRead: 'GET /api/reviews',
    busy: (ctx, i) => busyMark(ctx.slot.locator(`[data-review="${SITE_REVIEWS[i]}"]`).getByRole('button', { name: 'Gönder' }))(),
  },
  {
    name: 'settings: reply to a catalog review',
    skip: { b2: 'not a status change', e: 'each write sends one record of its own: no stored list is written whole', f: 'asked by the settings reviews cases, where the box is the one typed into: a reply typed while one is sent stays, and leaving then asks' },
    page: 'ayarlar',
    business: 'b1',
    branch: 'br1',
    ready: async (ctx) => {
      await openReviews(ctx);
      await openCatalog(ctx);
    },
    // The customer edited the review after the page read it.
    changeElsewhere: (state) => void (state.catalogReviews.find((r) => r.id === 'cr1').comment = 'Tam kıvamında.'),
    kept: (state) => {
      const review = state.catalogReviews.find((r) => r.id === 'cr1');
      return review.comment === 'Tam kıvamında.' && review.reply === 'Afiyet olsun!';
    },
    // The reply typed, left in its box while the page reads again.
    edit: async (ctx) => {
      await openCatalog(ctx);
      await ctx.slot.locator(`[data-catalog-review="${CATALOG_REVIEWS[0]}"]`).locator('textarea').fill('Afiyet olsun!');
    },
    save: (ctx) => ctx.slot.locator(`[data-catalog-review="${CATALOG_REVIEWS[0]}"]`).getByRole('button').click(),
    start: async (ctx, i = 0) => {
      await openCatalog(ctx);
      const row = ctx.slot.locator(`[data-catalog-review="${CATALOG_REVIEWS[i]}"]`);
      await row.locator('textarea').fill('Afiyet olsun!');
      await row.getByRole('button').click();
    },
    request: (method, path) => method === 'PATCH' && path.startsWith('/api/vendor/catalog-reviews/'),
    switchTo: 'b2',
    // The catalogue's reviews are the business's: a reply answered in another branch shows there.
    branchTo: 'br2',
    wide: true,
    again: 1,
    landed: async (ctx, i) => {
      await openReviews(ctx);
      await openCatalog(ctx);
      return (await ctx.slot.locator(`[data-catalog-review="${CATALOG_REVIEWS[i]}"] p`).getByText('Afiyet olsun!').count()) > 0;
    },
    failRead: 'GET /api/vendor/catalog-reviews',
    busy: (ctx, i) => busyMark(ctx.slot.locator(`[data-catalog-review="${CATALOG_REVIEWS[i]}"]`).getByRole('button'))(),
  },
  {
    name: 'settings: keep the Google rating',
    skip: { b2: 'not a status change', b3: 'no form: a single press', d: 'one form of one record: no two rows to start', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a single press' },
    page: 'ayarlar',
    business: 'b1',
    branch: 'br1',
    ready: openReviews,
    start: async (ctx) => {
      const card = ctx.slot.getByTestId('external-reviews');
      await card.getByLabel('Google Maps yorum bağlantısı').fill('https://maps.google.com/?cid=42');
      await card.getByRole('button', { name: 'Yorumları Çek' }).click();
      await card.getByRole('button', { name: 'Google Puanını Kaydet' }).click();
    },
    request: (method, path) => method === 'POST' && path === '/api/vendor/external-reviews/save',
    // The Yandex rating kept on another device after the page read the ratings.
    changeElsewhere: (state) => {
      (state.savedExternal.b1 ??= {}).yandex = { summary: { rating: 4.2, totalReviews: 31, fetchedAt: new Date().toISOString() }, reviews: [] };
    },
    kept: (state) => state.savedExternal.b1.yandex?.summary.rating === 4.2 && state.savedExternal.b1.google?.summary.rating === Number(SAVED_RATING),
    switchTo: 'b2',
    shows: async (ctx) => (await ctx.slot.getByText('Dış kaynak verileri başarıyla kaydedildi.').count()) > 0,
    // The kept rating is the business's: saved in another branch, it is said so there and shows as stored.
    branchTo: 'br2',
    wide: true,
    again: 1,
    landed: async (ctx, i, back) => {
      if (!back && (await ctx.slot.getByText('Dış kaynak verileri başarıyla kaydedildi.').count()) === 0) return false;
      await openReviews(ctx);
      return (await ctx.slot.locator('[data-rating="google"]').getByText(SAVED_RATING, { exact: true }).count()) > 0;
    },
    failRead: BUSINESS_READ,
  },
  // The devices are the account's, not a business's: a sign-out answered
  // after a business switch still counts, so there is no switch to check.
  {
    name: 'settings: sign a device out',
    skip: { a: "the account's, not a business's: an answer after a switch still counts", b: 'the record is deleted: nothing of it is left to keep', b2: 'not a status change', b3: 'no form: a press and its confirmation', e: 'each write sends one record of its own: no stored list is written whole', f: 'no form: a press and its confirmation', g: "the account's, not a business's: leaving a business does not leave it", g2: "the account's, not a business's: leaving a business does not leave it" },
    page: 'ayarlar',
    business: 'b1',
    branch: 'br1',
    ready: async (ctx) => {
      await tab(ctx, 'Aktif cihazlar');
      await ctx.slot.getByTestId('device-list').waitFor();
    },
    start: async (ctx, i = 0) => {
      await ctx.slot.locator(`[data-device="${DEVICES[i]}"]`).click();
      await ctx.page.getByTestId('device-details').getByRole('button', { name: 'Çıkış yap' }).click();
      await ctx.page.getByTestId('confirm-dialog').getByRole('button', { name: 'Evet, çıkış yap' }).click();
    },
    request: (method, path) => method === 'DELETE' && path.startsWith('/api/auth/sessions/'),
    failRead: 'GET /api/auth/sessions',
    busy: (ctx, i) => busyMark(ctx.slot.locator(`[data-device="${DEVICES[i]}"]`))(),
  },
  {
    name: 'settings: sign every other device out',
    skip: { a: "the account's, not a business's: an answer after a switch still counts", b: 'the record is deleted: nothing of it is left to keep', b2: 'not a status change', b3: 'no form: a press and its confirmation', d: 'one form of one record: no two rows to start', e: 'one press signs every other device out', f: 'no form: a press and its confirmation', g: "the account's, not a business's: leaving a business does not leave it", g2: "the account's, not a business's: leaving a business does not leave it" },
    page: 'ayarlar',
    business: 'b1',
    branch: 'br1',
    ready: async (ctx) => {
      await tab(ctx, 'Aktif cihazlar');
      await ctx.slot.getByTestId('device-list').waitFor();
    },
    start: async (ctx) => {
      await ctx.slot.getByRole('button', { name: 'Diğer tüm cihazlardan çık' }).click();
      await ctx.page.getByTestId('confirm-dialog').getByRole('button', { name: 'Evet, çıkış yap' }).click();
    },
    request: (method, path) => method === 'POST' && path === '/api/auth/sessions/revoke-others',
    failRead: 'GET /api/auth/sessions',
  },
]);

describe('settings: a save answered after a branch change', () => {
  it('offers no giving up of an edit already sent, and going back shows what was stored', async () => {
    const { page, problems } = await h.openPanel({ page: 'ayarlar', record: { version: 3, state: { businessId: 'b1', selectedBranchId: 'br1' } } });
    const slot = page.locator('main#icerik [data-panel-slot="ayarlar"]');
    const phone = slot.getByTestId('field-phone');
    await slot.getByTestId('general-tab').waitFor();
    let release;
    const held = new Promise((r) => (release = r));
    let answered = false;
    h.state.holdAnswer = (method, path) => (branchSave(method, path) ? held.then(() => void (answered = true)) : null);
    await phone.fill('+90 216 111 22 33');
    await slot.getByTestId('settings-save').click();
    await h.until(() => h.state.log.some((r) => branchSave(r.method, r.path)), 'the save');
    const select = page.getByTestId('branch-select');
    const guard = page.getByTestId('unsaved-dialog');
    await select.selectOption('br2');
    // The save still runs: the question says so and offers to wait or to leave it running, never "Geri Al".
    await guard.waitFor();
    assert.equal(await guard.getByRole('button', { name: 'Geri Al' }).count(), 0, 'the question offered to give up an edit already sent');
    await guard.getByRole('button', { name: 'Kaydet ve Devam Et' }).click();
    await h.until(async () => (await select.inputValue()) === 'br2', 'the switch');
    await h.until(async () => (await phone.inputValue()) === '+90 216 555 09 09', "the seaside branch's phone");
    release();
    await h.until(() => answered, 'the held answer');
    await h.settled();
    assert.equal(await phone.inputValue(), '+90 216 555 09 09', "the answer landed in the seaside branch's form");
    await select.selectOption('br1');
    await h.until(async () => (await phone.inputValue()) === '+90 216 111 22 33', 'the stored phone shown on going back');
    assert.equal(await slot.getByTestId('save-bar-text').textContent(), 'Değişiklik yok.');
    assert.deepEqual(problems, []);
  });
});

describe('settings: a save refused after a branch change', () => {
  it("is told where the owner is, and the seaside branch's form shows no failure of it", async () => {
    const { page, problems } = await h.openPanel({ page: 'ayarlar', record: { version: 3, state: { businessId: 'b1', selectedBranchId: 'br1' } } });
    const slot = page.locator('main#icerik [data-panel-slot="ayarlar"]');
    await slot.getByTestId('general-tab').waitFor();
    let release;
    const held = new Promise((r) => (release = r));
    h.state.holdRequest = (method, path) => (branchSave(method, path) ? held : null);
    h.state.refuseRequest = (method, path) => (branchSave(method, path) ? [500, { error: 'Sunucu şu an yanıt vermiyor' }] : null);
    await slot.getByTestId('field-phone').fill('+90 216 111 22 33');
    await save({ slot });
    await h.until(() => h.state.log.some((r) => branchSave(r.method, r.path)), 'the save');
    await page.getByTestId('branch-select').selectOption('br2');
    const guard = page.getByTestId('unsaved-dialog');
    await guard.getByRole('button', { name: 'Kaydet ve Devam Et' }).click();
    await h.until(async () => (await slot.getByTestId('field-phone').inputValue()) === '+90 216 555 09 09', "the seaside branch's phone");
    release();
    await page.getByTestId('toast').filter({ hasText: 'Ayşe Kafe — Merkez — Ayarlar' }).filter({ hasText: 'kaydedilemedi' }).waitFor();
    await h.settled();
    assert.equal(await slot.getByTestId('settings-error').count(), 0, "the central branch's failure shows in the seaside branch's form");
    h.state.holdRequest = null;
    h.state.refuseRequest = null;
    assert.deepEqual(problems, []);
  });
});

describe('settings: the time fields of the hours', () => {
  const record = { version: 3, state: { businessId: 'b1', selectedBranchId: 'br1' } };
  const stored = () => h.state.businesses.find((b) => b.id === 'b1').branches.find((b) => b.id === 'br1').channelWorkingHours;
  const patches = () => h.state.log.filter((r) => r.method === 'PATCH' && r.path === '/api/vendor/businesses/branches');

  async function openHours() {
    const { page, problems } = await h.openPanel({ page: 'ayarlar', record });
    const slot = page.locator('main#icerik [data-panel-slot="ayarlar"]');
    await slot.getByRole('tab', { name: 'Saatler', exact: true }).click();
    const monday = slot.getByTestId('day-0');
    const field = (label) => monday.getByLabel(label).first();
    await h.until(async () => (await field('Açılış').inputValue()) === '08:00', "Monday's stored opening");
    return { page, slot, field, problems };
  }

  const saveAndWait = async (slot) => {
    await slot.getByTestId('settings-save').click();
    await h.until(async () => (await slot.getByTestId('save-bar-text').textContent()) === '✓ Kaydedildi.', 'the save');
  };

  const cases = [
    {
      name: 'shows a stored time and saves it back unchanged',
      act: async ({ slot }) => {
        await slot.getByTestId('day-open-6').click();
        await saveAndWait(slot);
      },
      check: () => {
        assert.deepEqual(stored().general[0].timeRanges, [{ open: '08:00', close: '22:00' }]);
        assert.equal(stored().general[6].closed, true);
      },
    },
    {
      name: 'saves "1730" sent with Enter as 17:30',
      act: async ({ slot, field }) => {
        await field('Kapanış').fill('1730');
        await field('Kapanış').press('Enter');
        await saveAndWait(slot);
      },
      check: () => assert.deepEqual(stored().general[0].timeRanges, [{ open: '08:00', close: '17:30' }]),
    },
    {
      name: 'refuses "abc", "1790" and "25:00" sent with Enter or with a click on "Kaydet", and saves nothing',
      act: async ({ slot, field }) => {
        await field('Kapanış').fill('abc');
        await field('Kapanış').press('Enter');
        assert.equal(await field('Kapanış').getAttribute('aria-invalid'), 'true');
        assert.equal(await slot.getByTestId('settings-save').isDisabled(), true);
        // Sunday opened too: the tab has a change to save beside the text that is no time.
        await slot.getByTestId('day-open-6').click();
        for (const typed of ['abc', '1790', '25:00']) {
          await field('Kapanış').fill(typed);
          await slot.getByTestId('settings-save').click();
          const refusal = slot.getByTestId('settings-error').filter({ hasText: 'Saat okunamadı' });
          await h.until(async () => patches().length > 0 || (await refusal.isVisible()), 'the save refused or sent');
          await h.settled();
          assert.deepEqual(patches(), [], `${typed}: saved`);
          assert.equal(await field('Kapanış').inputValue(), typed, `${typed}: the field dropped what was typed`);
          assert.equal(await field('Kapanış').getAttribute('aria-invalid'), 'true', `${typed}: not named at the field`);
        }
      },
      check: () => assert.deepEqual(patches(), []),
    },
    {
      name: 'refuses a cleared time of another channel, naming the channel and the day',
      act: async ({ slot, field }) => {
        await slot.getByTestId('channel-menu').click();
        await h.until(async () => (await field('Açılış').inputValue()) === '09:00', 'the menu hours');
        await field('Açılış').fill('');
        await slot.getByTestId('settings-save').click();
        await slot.getByTestId('settings-error').filter({ hasText: 'Menü / Sipariş — Pazartesi: açılış ve kapanış saatini girin ya da günü kapalı yapın' }).waitFor();
      },
      check: () => assert.deepEqual(patches(), []),
    },
  ];
  for (const c of cases) {
    it(c.name, async () => {
      const opened = await openHours();
      await c.act(opened);
      await h.settled();
      c.check();
      assert.deepEqual(opened.problems, []);
    });
  }
});
