// Payment methods: the café takes cards through its provider account (its
// seaside branch cash only), the hotel's account is still pending.
export default function seed(state) {
  const cafe = state.businesses.find((b) => b.id === 'b1');
  const hotel = state.businesses.find((b) => b.id === 'b2');
  if (cafe) cafe.iyzicoSubMerchantStatus = 'active';
  if (hotel) hotel.iyzicoSubMerchantStatus = 'pending';
  state.paymentSettings = {
    'b1|': { cash: { enabled: true }, online: { enabled: true, installments: [1, 3, 6] } },
    'b1|br1': { cash: { enabled: true }, online: { enabled: true, installments: [1, 3] } },
    'b1|br2': { cash: { enabled: true }, online: { enabled: false } },
    'b2|br3': { cash: { enabled: false }, online: { enabled: true } },
  };
}
