// Reviews of the businesses (site, kept map reviews, photos, catalog items)
// and the account's signed-in devices with their sign-in offers.
import { ago } from '../clock.mjs';

// A small coloured square: a review photo without a picture host.
const photo = (colour) =>
  `data:image/svg+xml,${encodeURIComponent(`<svg xmlns="http://www.w3.org/2000/svg" width="80" height="80"><rect width="80" height="80" fill="${colour}"/></svg>`)}`;

export default function seed(state, now) {
  state.siteReviews = [
    { id: 'rv1', businessId: 'b1', userName: 'Zeynep Kaya', rating: 5, comment: 'Kahveler çok lezzetli,\nçalışanlar güler yüzlü.', createdAt: ago(now, 60 * 26), reply: 'Teşekkür ederiz, yine bekleriz!', replyDate: ago(now, 60 * 20) },
    { id: 'rv2', businessId: 'b1', userName: 'Mehmet Ali Karaosmanoğlu Demirtaş', rating: 3, comment: 'Hafta sonu servis biraz yavaştı ama tatlılar güzeldi. <b>Yine gelirim</b>.', createdAt: ago(now, 60 * 72), reply: null, replyDate: null },
    { id: 'rv3', businessId: 'b1', userName: null, rating: 4, comment: 'Sessiz ve rahat bir ortam.', createdAt: ago(now, 60 * 24 * 9), reply: null, replyDate: null },
  ];
  state.savedExternal = {
    b1: {
      google: {
        summary: { rating: 4.6, totalReviews: 214, fetchedAt: ago(now, 60 * 24 * 3) },
        reviews: [
          { author: 'Elif Şahin', rating: 5, text: 'Şehrin en iyi filtre kahvesi.', date: ago(now, 60 * 24 * 12) },
          { author: 'Burak Öztürk', rating: 4.5, text: 'Brownie harika, fiyatlar makul.', date: 'bir ay önce' },
          { author: 'Selin', rating: 3, text: 'Kalabalık saatlerde yer bulmak zor.', date: ago(now, 60 * 24 * 40) },
        ],
      },
      yandex: {
        summary: { rating: 4.2, totalReviews: 37, fetchedAt: ago(now, 60 * 24 * 3) },
        reviews: [{ author: 'Olga Petrova', rating: 4, text: 'Уютное кафе, хороший кофе.', date: ago(now, 60 * 24 * 20) }],
      },
    },
  };
  state.externalStats = {
    b1: { google: { counts: [6, 4, 15, 49, 140], total: 214 }, yandex: { counts: [1, 2, 4, 12, 18], total: 37 } },
  };
  state.reviewPhotos = {
    b1: [
      { src: photo('#c08552'), source: 'google' },
      { src: photo('#895737'), source: 'google' },
      { src: photo('#5e3023'), source: 'yandex' },
      { src: photo('#f3e9dc'), source: 'google' },
      { src: 42, source: 'google' },
    ],
  };
  state.scrapes = {}; // businessId -> the last scrape's Google reviews, kept by "save"
  state.catalogReviews = [
    { id: 'cr1', businessId: 'b1', userName: 'Deniz Aksoy', targetType: 'product', targetId: 'bp2', targetName: 'Mevsim Meyveli Cheesecake', reviewType: 'catalog', createdAt: ago(now, 60 * 5), rating: 5, comment: 'Tam kıvamında, çok taze.', reply: null },
    { id: 'cr2', businessId: 'b1', userName: null, targetType: 'product', targetId: 'ortak_3', targetName: 'Fındıklı ve Bitter Çikolatalı Glutensiz Ev Yapımı Brownie Dilimi', reviewType: 'catalog', createdAt: ago(now, 60 * 30), rating: 4, comment: 'Biraz daha sıcak olabilirdi.', reply: 'Geri bildiriminiz için teşekkürler.' },
    { id: 'cr3', businessId: 'b1', userName: 'Gökhan Er', targetType: 'package', targetId: 'pk1', targetName: 'Kahvaltı Paketi', reviewType: 'package', createdAt: ago(now, 60 * 50), rating: 4.5, comment: 'Doyurucu.', reply: null },
  ];

  state.deviceSessions = [
    { id: 'sess-desk', userId: 'u1', clientKind: 'desktop', current: true, appVersion: '1.0.21', deviceLabel: 'KASA-PC', lastActiveAt: ago(now, 0), createdAt: ago(now, 60 * 24 * 6), location: { city: 'İstanbul', country: 'Türkiye' }, ipPrefix: '85.105.x.x' },
    { id: 'sess-web', userId: 'u1', clientKind: 'web', online: true, serverLabel: 'Chrome · Windows', lastActiveAt: ago(now, 2), createdAt: ago(now, 60 * 24 * 2), location: { city: 'Ankara', country: 'Türkiye' }, ipPrefix: '78.180.x.x' },
    { id: 'sess-android', userId: 'u1', clientKind: 'android', online: false, appVersion: '3.4.0', deviceLabel: 'Ayşe\'nin Galaxy S23 Ultra telefonu (iş)', lastActiveAt: ago(now, 60 * 5), createdAt: ago(now, 60 * 24 * 30), location: { city: 'İzmir', country: '' } },
  ];
  state.deviceLink = {
    offers: new Map(), // offerId -> {userId, token, expiresAt, status, request, used}
    lifeMs: 120_000,
    clockShiftMs: 0, // added to every new offer's expiresAt (a service clock behind the computer's)
  };
}
