// The hotel, parking, taxi and service pages under a business switch whose first reads fail
// (the table and the check are in business-scope-table.mjs).
import { pagesAcrossSwitch } from './business-scope-table.mjs';
import { pageHarness } from './harness.mjs';

const h = pageHarness();

pagesAcrossSwitch(h, ['rezervasyonlar', 'taksi', 'otel', 'otel-talepleri', 'otel-odalar', 'otopark', 'servis-takip']);
