// Tables of the café's branches, one guest order waiting at a table, and the
// logos the QR codes can carry.
import { ago } from '../clock.mjs';

export default function seed(state, now) {
  const cafe = state.businesses.find((b) => b.id === 'b1');
  cafe.logo = '/uploads/logos/ayse-kafe.png';
  const [merkez, sahil] = cafe.branches;
  merkez.logo = '/uploads/logos/ayse-kafe-merkez.png';
  merkez.qrAutoReleaseMinutes = 90;
  merkez.qrTables = [
    { id: 'table_1', name: 'Masa 1', status: 'empty', occupiedAt: null },
    { id: 'table_2', name: 'Masa 2', status: 'occupied', occupiedAt: ago(now, 20) },
    { id: 'table_3', name: 'Bahçe Terası Şömine Yanı Uzun Masa', status: 'empty', occupiedAt: null },
    { id: 'table_4', name: 'Masa 4', status: 'occupied', occupiedAt: ago(now, 5) },
  ];
  sahil.qrTables = [{ id: 'table_s1', name: 'İskele 1', status: 'empty', occupiedAt: null }];
  state.logoFiles = ['ayse-kafe.png', 'ayse-kafe-merkez.png'];
  state.qrOrderAnswersLost = 0;
  // The guest order of table 4 waits for the staff.
  const waiting = state.orders.find((o) => o.id === 'o1');
  if (waiting) waiting.tableId = 'table_4';
}
