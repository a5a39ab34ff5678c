// Service packages of Ayşe Kafe and Parla Oto Servis, the job categories
// and staff the package form offers, and package requests in every state.
export default function seed(state, now) {
  const ago = (minutes) => new Date(now.getTime() - minutes * 60_000).toISOString();
  state.jobCategories = [
    { id: 'grafik', name: 'Grafik tasarım', group: 'remote', defaultFulfillmentMode: 'remote' },
    { id: 'menu-tasarim', name: 'Menü tasarımı', group: 'remote', defaultFulfillmentMode: 'remote' },
    { id: 'egitim', name: 'Eğitim ve danışmanlık', group: 'remote', defaultFulfillmentMode: 'hybrid' },
    { id: 'tamir', name: 'Tamir ve bakım', group: 'onsite', defaultFulfillmentMode: 'onsite' },
    { id: 'ikram', name: 'Etkinlik ikramı', group: 'onsite' },
  ];
  state.staff = [
    { id: 'st1', businessId: 'b1', name: 'Mehmet Barista' },
    { id: 'st2', businessId: 'b1', fullName: 'Zehra Nur Aksoy' },
    { id: 'st3', businessId: 'b3', name: 'Usta Hasan' },
  ];
  state.servicePackages = [
    {
      id: 'pk1', businessId: 'b1', category: 'menu-tasarim', categoryName: 'Menü tasarımı', title: 'Kafe menüsü tasarımı (A3, iki yüz, baskıya hazır dosya)',
      description: 'Logonuz ve ürünlerinizle baskıya hazır menü', fixedPrice: 2500, isActive: true, fulfillmentMode: 'remote', deliveryDays: 5, revisionCount: 2,
      remoteInputHints: { briefPlaceholder: 'Menüde yer alacak ürünler', referenceLabel: 'Beğendiğiniz menü örneği' }, staffAssignable: false, assignedStaffIds: [],
    },
    {
      id: 'pk2', businessId: 'b1', category: 'ikram', categoryName: 'Etkinlik ikramı', title: 'Ofis kahve ikramı (20 kişi)', fixedPrice: 3200, isActive: false,
      fulfillmentMode: 'onsite', branchId: 'br1', staffAssignable: true, assignedStaffIds: ['st1'],
    },
    { id: 'pk3', businessId: 'b3', category: 'tamir', categoryName: 'Tamir ve bakım', title: 'Yerinde akü değişimi', fixedPrice: 1800, isActive: true, fulfillmentMode: 'onsite' },
  ];
  const snap = (pkg) => ({ title: pkg.title, image: pkg.image ?? null, fixedPrice: pkg.fixedPrice, revisionCount: pkg.revisionCount ?? null });
  const [menu, coffee] = state.servicePackages;
  state.serviceBookings.push(
    { id: 'bk1', businessId: 'b1', packageId: 'pk1', status: 'pending', packageSnapshot: snap(menu), customerName: 'Selin Arslan', fulfillmentMode: 'remote',
      brief: '<b>Vegan</b> ürünlerimiz ayrı bölümde olsun.', createdAt: ago(40), conversationId: 'c1' },
    { id: 'bk2', businessId: 'b1', packageId: 'pk2', status: 'pending', packageSnapshot: snap(coffee), customerName: 'Burak Çelik', fulfillmentMode: 'onsite',
      city: 'İstanbul', district: 'Kadıköy', createdAt: ago(90) },
    { id: 'bk3', businessId: 'b1', packageId: 'pk1', status: 'confirmed', packageSnapshot: snap(menu), customerName: 'Gül Öztürk', fulfillmentMode: 'remote',
      deliveryStatus: 'in_progress', revisionsUsed: 1, createdAt: ago(60 * 26) },
    { id: 'bk4', businessId: 'b1', packageId: 'pk2', status: 'confirmed', packageSnapshot: snap(coffee), customerName: null, fulfillmentMode: 'onsite',
      city: 'İstanbul', district: '—', quotedPrice: 3600, quoteStatus: 'accepted', quoteNote: 'Fincanlar dahil', createdAt: ago(60 * 50) },
    { id: 'bk5', businessId: 'b1', packageId: 'pk1', status: 'completed', packageSnapshot: snap(menu), customerName: 'Can Müşteri', fulfillmentMode: 'remote',
      deliveryStatus: 'delivered', createdAt: ago(60 * 24 * 6) },
  );
  state.uploads ??= [];
}
