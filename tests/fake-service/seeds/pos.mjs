// The till's world: Ayşe Kafe's shared catalogue taken over by its two
// branches, one own product per branch, and the campaign coupons on offer.
/** The café's shared catalogue as the till's tests expect it. */
export function tillCatalogue() {
  return {
    defaultProducts: [
      { id: 'ortak_1', name: 'Türk Kahvesi', price: 90, category: 'Sıcak İçecekler', barcode: '8690000000012', stock: 40, unitType: 'piece', isActive: true },
      {
        id: 'ortak_2', name: 'Latte', price: 120, category: 'Sıcak İçecekler', barcode: '8690000000029', stock: null, unitType: 'piece', isActive: true,
        variants: [{ id: 'ortak_2-s', name: 'Küçük', price: 110 }, { id: 'ortak_2-l', name: 'Büyük', price: 140 }],
      },
      {
        id: 'ortak_3', name: 'Etiyopya Yirgacheffe Filtre Kahve Çekirdeği, Açık Kavrum', price: 420, category: 'Kahve Çekirdeği',
        barcode: '8690000000036', stock: 2.5, unitType: 'kg', isActive: true,
      },
      { id: 'ortak_4', name: 'Maden Suyu', price: 25, category: 'Soğuk İçecekler', barcode: '8690000000043', stock: 0, unitType: 'piece', isActive: true },
    ],
    defaultServices: [
      { id: 'ortak_svc_1', name: 'Kahve tadımı', price: 300, category: 'Atölye', duration: 45, isActive: true },
    ],
    branchOrtakProductIds: [
      { branchId: 'br1', productIds: ['ortak_1', 'ortak_2', 'ortak_3', 'ortak_4'] },
      { branchId: 'br2', productIds: ['ortak_1', 'ortak_2'] },
    ],
    branchOrtakServiceIds: [{ branchId: 'br1', serviceIds: ['ortak_svc_1'] }],
  };
}

export default function seed(state) {
  const cafe = state.businesses.find((b) => b.id === 'b1');
  if (cafe) {
    // Another area's seed may have given the café its catalogue already.
    for (const [field, value] of Object.entries(tillCatalogue())) cafe[field] ??= value;
  }
  state.products.push(
    { id: 'p-br1-1', businessId: 'b1', branchId: 'br1', name: 'San Sebastian Cheesecake', price: 160, category: 'Tatlılar', barcode: '8690000000104', stock: 6, unitType: 'portion', isActive: true },
    { id: 'p-br2-1', businessId: 'b1', branchId: 'br2', name: 'Sahil Limonatası', price: 85, category: 'Soğuk İçecekler', barcode: '8690000000203', stock: 20, unitType: 'piece', isActive: true },
  );
  state.coupons = [
    { campaignId: 'cmp1', businessId: 'b1', name: 'Hafta Sonu %10', discountType: 'percentage', discountValue: 10, minOrderAmount: 0, couponCode: 'HAFTASONU10', onOffer: true },
    { campaignId: 'cmp2', businessId: 'b1', name: 'Kahve Günü 25 ₺', discountType: 'fixed', discountValue: 25, minOrderAmount: 200, couponCode: 'KAHVE25', onOffer: true },
    { campaignId: 'cmp3', businessId: 'b1', name: 'Sadık Müşteri 50 ₺', discountType: 'fixed', discountValue: 50, minOrderAmount: 0, couponCode: 'SADIK50', onOffer: false },
  ];
  state.posSales = new Map(); // idempotency key -> the answer given
  state.posDropAnswers = 0; // sales to record and then answer with a dropped connection (tests only)
}
