// The café's pay-it-forward fund: donations from customers, a few
// hand-overs, and the products customers may donate.
import { ago } from '../clock.mjs';

export default function seed(state, now) {
  const DONORS = ['Elif Demir', null, 'Mehmet Kaya', 'Zeynep Şahin', 'Hayırsever Komşu Derneği Gönüllüleri', null];
  for (const product of state.products) {
    if (product.businessId === 'b1' && (product.id === 'p1' || product.id === 'p3')) product.suspendable = true;
  }
  const items = [
    { productId: 'p1', productName: 'Türk Kahvesi', donated: 14, dispensed: 9 },
    { productId: 'p3', productName: 'Cheesecake', donated: 4, dispensed: 4 },
  ];
  const donations = Array.from({ length: 14 }, (_, i) => ({
    id: `don-${i + 1}`,
    donorName: DONORS[i % DONORS.length],
    productName: i % 4 === 3 ? 'Cheesecake' : 'Türk Kahvesi',
    quantity: 1 + (i % 2),
    createdAt: ago(now, 60 * (i + 1)),
  }));
  const dispenses = [
    { id: 'disp-a', items: [{ productName: 'Türk Kahvesi', quantity: 3 }], note: 'Yaşlı bakım evinin sabah ziyaretinde teslim edildi.', photoUrl: null, createdAt: ago(now, 90) },
    { id: 'disp-b', items: [{ productName: 'Türk Kahvesi', quantity: 6 }, { productName: 'Cheesecake', quantity: 4 }], note: 'Öğrenci yurdu.', photoUrl: null, createdAt: ago(now, 600) },
  ];
  state.suspendedFunds = { b1: { frozenByAdmin: false, items, donations, dispenses } };
}
