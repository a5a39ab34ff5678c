// Reports about the businesses' content that the service passed on.

export default function seed(state, now) {
  const ago = (hours) => new Date(now.getTime() - hours * 3_600_000).toISOString();
  const alert = (id, businessId, targetType, status, targetNameSnapshot, reasonCode, hours, vendorNote = null) => ({
    id, businessId, targetType, status, targetNameSnapshot, reasonCode, vendorNote, createdAt: ago(hours),
  });
  state.contentReports = [
    alert('cr1', 'b1', 'product', 'escalated_to_vendor', 'Cheesecake', 'wrong_price', 3,
      'Menüde 160 ₺ yazıyor, kasada 180 ₺ alındı. Lütfen fiyatı güncelleyin.'),
    alert('cr2', 'b1', 'business', 'reviewing', 'Ayşe Kafe', 'hours_mismatch', 26),
    alert('cr3', 'b1', 'review', 'resolved', 'Çok güzel bir kahveydi ama servis biraz yavaştı, garson siparişi iki kez karıştırdı ve hesapta da hata vardı', 'offensive_language', 80),
    alert('cr4', 'b1', 'service', 'dismissed', 'Latte sanatı atölyesi', 'misleading_scope', 200),
    alert('cr5', 'b1', 'chat-message', 'open', 'Can Müşteri', 'spam_or_ad', 300),
    alert('cr6', 'b1', 'gallery', 'escalated_to_vendor', 'Kapak fotoğrafı', 'blurry_photo', 5),
    alert('cr7', 'b3', 'service', 'resolved', 'Periyodik bakım', 'wrong_duration', 48),
  ];
}
