// What the settings page edits: contact details, a location, hours,
// pictures, and the category catalogue the service offers.
const week = (open, close, sunday = false) =>
  ['Pazartesi', 'Salı', 'Çarşamba', 'Perşembe', 'Cuma', 'Cumartesi', 'Pazar'].map((day) =>
    day === 'Pazar' && !sunday ? { day, closed: true, timeRanges: [] } : { day, closed: false, timeRanges: [{ open, close }] },
  );

const cat = (categoryId, parentCategoryId, tr, en, icon) => ({
  categoryId, parentCategoryId, name: { tr, en, az: tr }, icon, isSelectable: parentCategoryId !== null,
});

export default function seed(state) {
  const cafe = state.businesses.find((b) => b.id === 'b1');
  if (cafe) {
    Object.assign(cafe, {
      description: 'Kadıköy’ün ara sokaklarında ev yapımı tatlılar ve demleme kahveler.',
      phone: '+90 216 555 01 02',
      whatsapp: '+90 532 555 01 02',
      email: 'merhaba@aysekafe.test',
      address: 'Caferağa Mah. Moda Cad. No: 12',
      city: 'İstanbul',
      district: 'Kadıköy',
      website: 'https://aysekafe.test',
      socialMedia: { instagram: 'aysekafe', facebook: '' },
      location: { lat: 40.9869, lng: 29.0259 },
      rating: 4.6,
      categoryIds: ['cafe'],
      primaryCategoryId: 'cafe',
      gallery: ['https://localhost/uploads/b1/gallery/vitrin.png', 'https://localhost/uploads/b1/gallery/salon.png'],
      workingHours: week('08:00', '22:00', true),
      channelWorkingHours: { general: week('08:00', '22:00', true), menu: week('09:00', '21:30', true) },
    });
    const seaside = cafe.branches?.find((b) => b.id === 'br2');
    if (seaside) Object.assign(seaside, { name: 'Sahil Şubesi — Caddebostan Sahil Yolu Üzeri', phone: '+90 216 555 09 09', city: 'İstanbul', district: 'Kadıköy' });
  }
  state.reservedSlugs = ['movark', 'cicek-evi'];
  state.businessCategories = [
    cat('food_drink', null, 'Yeme & İçme', 'Food & Drink', 'UtensilsCrossed'),
    cat('restaurant', 'food_drink', 'Restoran', 'Restaurant', 'UtensilsCrossed'),
    cat('cafe', 'food_drink', 'Kafe', 'Cafe', 'Coffee'),
    cat('bakery', 'food_drink', 'Fırın & Pastane', 'Bakery', 'Croissant'),
    cat('beauty_care', null, 'Güzellik & Bakım', 'Beauty & Care', 'Sparkles'),
    cat('barber', 'beauty_care', 'Berber & Kuaför', 'Barber', 'Scissors'),
    cat('beauty_salon', 'beauty_care', 'Güzellik Salonu', 'Beauty Salon', 'Sparkles'),
    cat('health', null, 'Sağlık', 'Health', 'HeartPulse'),
    cat('pharmacy', 'health', 'Eczane', 'Pharmacy', 'Pill'),
  ];
}
