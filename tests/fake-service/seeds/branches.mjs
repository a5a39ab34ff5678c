// Ayşe Kafe's branches in full (their city and district come with the
// delivery zones): addresses, the main branch and opening hours
// (Sahil stays open past midnight on weekends), plus the business's hours.
export default function seed(state) {
  const b1 = state.businesses.find((b) => b.id === 'b1');
  const week = (open, close, closedDays = []) =>
    ['Pazartesi', 'Salı', 'Çarşamba', 'Perşembe', 'Cuma', 'Cumartesi', 'Pazar'].map((day) => ({
      day, closed: closedDays.includes(day), timeRanges: [{ open, close }],
    }));
  b1.workingHours = week('08:00', '22:00');
  Object.assign(b1.branches[0], {
    address: 'Bağdat Caddesi No: 214', phone: '0216 555 12 34', email: 'merkez@aysekafe.com', isActive: true, isMain: true,
  });
  Object.assign(b1.branches[1], {
    address: 'Caddebostan Sahil Yolu, Plaj Girişi Karşısı, Eski Çay Bahçesi Yanı', phone: '0216 555 98 76', email: '',
    isActive: true, isMain: false,
    workingHours: [
      ...week('10:00', '23:00', ['Pazartesi']).slice(0, 4),
      { day: 'Cuma', timeRanges: [{ open: '10:00', close: '02:00' }] },
      { day: 'Cumartesi', timeRanges: [{ open: '10:00', close: '02:00' }] },
      { day: 'Pazar', timeRanges: [{ open: '10:00', close: '23:00' }] },
    ],
  });
}
