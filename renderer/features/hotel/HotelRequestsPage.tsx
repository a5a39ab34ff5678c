// The hotel front desk, opened on its stay requests.
import HotelFrontDesk from './hotel/HotelFrontDesk';

export default function HotelRequestsPage() {
  return <HotelFrontDesk initialTab="requests" />;
}
