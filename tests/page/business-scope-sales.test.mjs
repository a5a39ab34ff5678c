// The selling pages under a business switch whose first reads fail
// (the table and the check are in business-scope-table.mjs).
import { pagesAcrossSwitch } from './business-scope-table.mjs';
import { pageHarness } from './harness.mjs';

const h = pageHarness();

pagesAcrossSwitch(h, ['urunler', 'siparisler', 'pos', 'randevular', 'mesajlar', 'teslimat-bolgeleri', 'qr-menu', 'kampanyalar', 'askida-urun']);
