// Discount campaigns, and the signed-in user's role in each business (the
// business list carries it; campaigns are changed by owners and business
// administrators only).

export default function seed(state, now) {
  for (const b of state.businesses) b.userRole ??= 'owner';
  // Istanbul date keys (fixed UTC+3); model.mjs imports the seeds, so not from there.
  const day = (n) => new Date(now.getTime() + 3 * 3_600_000 + n * 86_400_000).toISOString().slice(0, 10);
  const campaign = (campaignId, businessId, name, extra = {}) => ({
    campaignId, businessId, branchId: null, name, description: '', discountType: 'percentage', discountValue: 10, minOrderAmount: 0,
    startDate: day(-5), endDate: day(25), appliesTo: 'all', maxUsageCount: null, usageCount: 0, couponType: 'selectable',
    couponCode: null, assignedToUserId: null, assignedToUserName: null, selectedCategories: [], selectedProducts: [],
    excludedProducts: [], isActive: true, ...extra,
  });
  state.campaigns = [
    campaign('k1', 'b1', 'Kahve Keyfi', {
      description: 'Tüm sıcak içeceklerde geçerli', discountValue: 15, minOrderAmount: 100, usageCount: 42, maxUsageCount: 200,
      appliesTo: 'products', selectedCategories: ['Sıcak İçecekler'], selectedProducts: ['p1', 'p2'], excludedProducts: ['p2'],
    }),
    campaign('k2', 'b1', 'Bahar Açılışı Özel Tatlı ve İçecek Kampanyası — Sadece Hafta Sonları', {
      discountType: 'fixed', discountValue: 50, startDate: day(3), endDate: day(33), couponType: 'code', couponCode: 'BAHAR50',
    }),
    campaign('k3', 'b1', 'Kış İndirimi', { startDate: day(-40), endDate: day(-1), usageCount: 120 }),
    campaign('k4', 'b1', 'Sadık Müşteri', {
      discountValue: 20, couponType: 'code', couponCode: 'OZELK4', assignedToUserId: 'u2', assignedToUserName: 'Can Müşteri', maxUsageCount: 1,
    }),
    campaign('k5', 'b1', 'Taslak Kampanya', { couponType: 'none', isActive: false }),
    campaign('k6', 'b1', 'Sahil Şubesi Akşam İndirimi', { branchId: 'br2', discountValue: 25 }),
  ];
}
