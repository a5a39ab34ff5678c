// Delivery zones of the café (b1): its Ankara branch delivers to two
// neighbourhoods of Çankaya, its İzmir branch to one of Konak.
export default function seed(state) {
  const cafe = state.businesses.find((b) => b.id === 'b1');
  cafe.city = 'Ankara';
  cafe.district = 'Çankaya';
  const place = { br1: ['Ankara', 'Çankaya'], br2: ['İzmir', 'Konak'] };
  cafe.branches = cafe.branches.map((b) => (place[b.id] ? { ...b, city: place[b.id][0], district: place[b.id][1] } : b));
  cafe.deliveryNeighborhoods = ['ankaya-kizilay-mah', 'ankaya-bahcelievler-mah', 'konak-alsancak-mah'];
  cafe.deliveryZoneSettings = [
    { neighborhoodId: 'ankaya-kizilay-mah', minOrderAmount: 150, deliveryFee: 20 },
    { neighborhoodId: 'ankaya-bahcelievler-mah', minOrderAmount: 200, deliveryFee: 25 },
    { neighborhoodId: 'konak-alsancak-mah', minOrderAmount: 250, deliveryFee: 30 },
  ];
}
