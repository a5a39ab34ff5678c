// The assistant's scripted answers: the first whose words all occur in the
// message (lower-cased by Turkish rules) answers it; `{pending}` and
// `{today}` are the business's pending orders and today's appointments.
// Tests may put their own answers in front.

export default function seed(state) {
  state.assistantAnswers = [
    {
      words: ['bekleyen', 'sipariş'],
      message: 'Şu an {pending} bekleyen siparişiniz var. Siparişler sayfasından onaylayabilir veya hazırlığa alabilirsiniz.',
      actions: [
        { type: 'navigate', label: 'Siparişleri aç', payload: { path: '/kolvu/siparisler' } },
        { type: 'start_tour', label: 'Panel turunu başlat' },
      ],
    },
    {
      words: ['randevu'],
      message: 'Bugün {today} randevunuz var.',
      actions: [{ type: 'filter_appointments', label: 'Randevuları aç' }],
    },
    {
      words: ['kampanya'],
      message: 'Kampanyayı Kampanyalar sayfasında oluşturabilirsiniz; indirim oranını ve tarihleri orada belirleyin.',
      actions: [
        { type: 'navigate', label: 'Kampanyalar sayfasını aç', requiresConfirmation: true, payload: { path: '/kolvu/kampanyalar' } },
      ],
    },
    {
      words: ['paket'],
      message: 'Paket taleplerini Siparişler sayfasının Paket Talepleri sekmesinde görürsünüz.',
      actions: [{ type: 'navigate', label: 'Paket taleplerini aç', payload: { path: '/kolvu/siparisler', tab: 'package-requests' } }],
    },
  ];
}
