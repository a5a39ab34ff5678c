// Service requests of the car service (b3), which tracks its jobs.
function ago(now, minutes) {
  return new Date(now.getTime() - minutes * 60_000).toISOString();
}

export default function seed(state, now) {
  const garage = state.businesses.find((b) => b.id === 'b3');
  garage.features = { ...garage.features, serviceTracking: true };
  state.products.push(
    { id: 'p31', businessId: 'b3', name: 'Motor yağı 5W-30 (4 L)', price: 1450, category: 'Yağlar', isActive: true, stock: 12 },
    { id: 'p32', businessId: 'b3', name: 'Silecek süpürgesi', price: 320, category: 'Aksesuar', isActive: true, stock: 30 },
  );
  const history = (minutes, ...steps) => steps.map(([status, note], i) => ({ status, note, updatedAt: ago(now, minutes - i * 30) }));
  const order = (id, orderNumber, status, minutes, extra) => ({
    id, businessId: 'b3', orderNumber, status, createdAt: ago(now, minutes), isGuest: false, note: null, vendorNote: null,
    estimatedCompletionDate: null, depositAmount: null, depositStatus: null, finalTotal: null, finalPriceNote: null,
    statusHistory: history(minutes, [status, null]), ...extra,
  });
  state.serviceOrders = [
    order('so1', 'SRV-1001', 'pending', 40, {
      customerName: 'Okan Şahin', customerPhone: '0532 123 45 67', serviceName: 'Periyodik bakım', servicePrice: 2500, note: 'Sağ ön taraftan ses geliyor.',
    }),
    order('so2', 'SRV-1002', 'in-progress', 300, {
      customerName: 'Gülizar Karaosmanoğlu Yıldırımtürk', customerPhone: '+49 30 123', isGuest: true,
      serviceName: 'Lastik değişimi x4, Rot balans ayarı ve ön takım kontrolü', servicePrice: 3400,
      depositAmount: 500, depositStatus: 'paid', finalTotal: 3650, finalPriceNote: 'Bir rot başı değişti.',
      statusHistory: history(300, ['confirmed', null], ['in-progress', 'Araç lifte alındı.']),
    }),
    order('so3', 'SRV-1003', 'waiting-parts', 1500, {
      customerName: 'Elif Demir', customerPhone: '312 444 55 66', serviceName: 'Debriyaj seti', servicePrice: 7800,
      estimatedCompletionDate: '2026-12-20', vendorNote: 'Parça siparişi verildi.',
    }),
    order('so4', 'SRV-1004', 'ready', 2900, { customerName: 'Mert Kaya', customerPhone: 'yok', serviceName: 'Silecek süpürgesi x2', servicePrice: 640 }),
    order('so5', 'SRV-0998', 'completed', 8000, { customerName: 'Zeynep Ak', customerPhone: '0555 000 00 00', serviceName: 'Periyodik bakım', servicePrice: 2500, finalTotal: 2500 }),
  ];
}
