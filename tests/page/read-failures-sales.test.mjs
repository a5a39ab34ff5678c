// The read-failure table of the dashboard and the selling pages: each read of
// a page fails alone as the page opens and on a re-read, in one opened panel
// per page, and what is not built from it stays drawn and usable
// (read-failure-table.mjs).
import assert from 'node:assert/strict';
import { pageHarness } from './harness.mjs';
import { enabled, pageReadTable } from './read-failure-table.mjs';

const h = pageHarness();

const sidebarFailure = ({ page }) => page.getByTestId('sidebar').getByRole('alert');
const gapsFailure = ({ slot }) => slot.getByTestId('setup-gaps').getByTestId('read-failure');

pageReadTable(h, [
  {
    name: 'dashboard: the figures, the business list, the catalogue and the rooms',
    page: 'dashboard',
    // Rooms with housekeeping: the rooms are read, and none makes a set-up gap.
    prepare: (state) => {
      state.businesses.find((b) => b.id === 'b1').modules = { pos: true, rooms: true, housekeeping: true };
      state.resources = state.resources.filter((r) => r.businessId !== 'b1');
    },
    reads: [
      {
        read: 'GET /api/vendor/dashboard',
        failure: ({ slot }) => slot.getByTestId('load-error'),
        failed: async ({ slot }) => {
          // The tiles and the set-up gaps are not built from the figures.
          await slot.locator('[data-gap="rooms"]').waitFor();
          await enabled(slot.locator('[data-tile-group="management"]'), ['Ürün / Hizmet']);
          assert.equal(await slot.locator('[data-tile="siparisler"] [data-badge]').count(), 0);
        },
        drawn: ({ slot }) => slot.getByTestId('stat-cards').waitFor(),
      },
      {
        read: 'GET /api/vendor/businesses',
        failure: sidebarFailure,
        failed: async ({ slot }) => {
          // The heading's own fallback, the figures drawn.
          await slot.getByTestId('dashboard-heading').getByText('Gösterge Paneli').waitFor();
          await slot.getByTestId('stat-cards').waitFor();
        },
        drawn: ({ slot }) => slot.getByTestId('dashboard-heading').getByText('Ayşe Kafe').waitFor(),
      },
      {
        read: 'GET /api/vendor/businesses?businessId',
        failure: gapsFailure,
        failed: async ({ slot }) => {
          await slot.locator('[data-gap="rooms"]').waitFor();
          await slot.getByTestId('stat-cards').waitFor();
        },
        drawn: ({ slot }) => slot.locator('[data-gap="rooms"]').waitFor(),
      },
      {
        read: 'GET /api/vendor/resources',
        failure: gapsFailure,
        failed: async ({ slot }) => {
          assert.equal(await slot.locator('[data-gap="rooms"]').count(), 0);
          await slot.getByTestId('stat-cards').waitFor();
        },
        drawn: ({ slot }) => slot.locator('[data-gap="rooms"]').waitFor(),
      },
    ],
  },
]);
