// The catalogue of Ayşe Kafe's branches: a shared catalogue both branches
// take entries from, each branch's own entries, option groups, custom
// categories, and products known by barcode (to the service and to the
// public product database's stand-in).
export default function seed(state) {
  const b1 = state.businesses.find((b) => b.id === 'b1');
  b1.customCategories = ['Sıcak İçecekler', 'Tatlılar'];
  b1.customProductCategories = ['Soğuk İçecekler'];
  b1.defaultProducts = [
    { id: 'ortak_1', name: 'Filtre Kahve', description: 'Günün çekirdeğiyle demlenir', sortOrder: 1, price: 85, category: 'Sıcak İçecekler', isActive: true, isAvailable: true, unitType: 'piece', deliveryOptions: ['standard'], images: [] },
    { id: 'ortak_2', name: 'Ev Yapımı Limonata', price: 95, category: 'Soğuk İçecekler', isActive: true, isAvailable: true, stock: 24, unitType: 'piece', images: [] },
    { id: 'ortak_3', name: 'Fındıklı ve Bitter Çikolatalı Glutensiz Ev Yapımı Brownie Dilimi', price: 140, category: 'Tatlılar', isActive: true, isAvailable: true, stock: 8, unitType: 'portion', images: [] },
    { id: 'ortak_4', name: 'Etiyopya Kahve Çekirdeği', price: 1200, category: 'Çekirdek Kahve', isActive: true, isAvailable: true, stock: 2.5, unitType: 'kg', barcode: '8690000000011', images: [] },
  ];
  b1.defaultServices = [
    { id: 'ortak_svc_1', name: 'Kahve tadım atölyesi', duration: 60, price: 350, category: 'Atölye', isActive: true, requiresAppointment: true, pricingModel: 'fixed', serviceType: ['standard'], variants: [] },
    { id: 'ortak_svc_2', name: 'Barista eğitimi (başlangıç)', duration: 180, price: 1500, category: 'Eğitim', isActive: true, requiresAppointment: true, pricingModel: 'fixed', serviceType: ['standard'], variants: [] },
  ];
  b1.branchOrtakProductIds = [{ branchId: 'br1', productIds: ['ortak_1', 'ortak_2'] }, { branchId: 'br2', productIds: ['ortak_1'] }];
  b1.branchOrtakServiceIds = [{ branchId: 'br1', serviceIds: ['ortak_svc_1'] }, { branchId: 'br2', serviceIds: [] }];
  state.products.push(
    {
      id: 'bp1', businessId: 'b1', branchId: 'br1', name: 'Soğuk Demleme (Cold Brew)', price: 0, category: 'Soğuk İçecekler', isActive: true, isAvailable: true,
      unitType: 'piece', stock: 14, barcode: '8690000000028', images: [],
      variants: [{ name: 'Orta', price: 110 }, { name: 'Büyük', price: 135 }],
      optionGroups: [{ id: 'g-sut', name: 'Süt seçimi', type: 'radio', required: true, options: [
        { id: 'o-inek', name: 'İnek sütü', priceAdd: 0, isAvailable: true }, { id: 'o-yulaf', name: 'Yulaf sütü', priceAdd: 15, isAvailable: true },
        { id: 'o-badem', name: 'Badem sütü', priceAdd: 15, isAvailable: true }, { id: 'o-soya', name: 'Soya sütü', priceAdd: 10, isAvailable: true },
        { id: 'o-laktozsuz', name: 'Laktozsuz süt', priceAdd: 5, isAvailable: true },
      ] }],
      hasModifiers: true,
    },
    { id: 'bp2', businessId: 'b1', branchId: 'br1', name: 'Mevsim Meyveli Cheesecake', price: 165, category: 'Tatlılar', isActive: true, isAvailable: true, unitType: 'portion', stock: 0, images: [] },
    { id: 'bp3', businessId: 'b1', branchId: 'br1', name: 'Çekirdek Kahve (öğütülmüş)', price: 900, category: 'Çekirdek Kahve', isActive: true, isAvailable: true, unitType: 'kg', stock: 3.75, images: [], ortakProductId: 'ortak_4' },
    { id: 'bp4', businessId: 'b1', branchId: 'br2', name: 'Sahil Tostu', price: 130, category: 'Atıştırmalık', isActive: true, isAvailable: true, unitType: 'piece', images: [] },
  );
  state.services.push(
    { id: 'bs1', businessId: 'b1', branchId: 'br1', name: 'Özel etkinlik organizasyonu', duration: 240, price: 0, category: 'Etkinlik', isActive: true, requiresAppointment: true, depositAmount: 500, pricingModel: 'deposit_then_final', serviceType: ['standard'], variants: [] },
  );
  state.barcodes = {
    '8690504000013': { brand: 'Pınar', nameTr: 'Ayran 200 ml', nameEn: 'Ayran drink', images: ['https://localhost/uploads/barkod/ayran.jpg'], category: 'Süt Ürünleri' },
  };
  state.publicProducts = {
    '3017620422003': {
      brands: 'Nutella, Ferrero', product_name: 'Nutella', product_name_tr: 'Nutella Kakaolu Fındık Kreması', product_name_en: 'Hazelnut spread',
      categories: 'Kahvaltılık, Sürülebilir', image_front_url: 'https://localhost/uploads/barkod/nutella.jpg',
    },
  };
  state.uploads ??= [];
}
