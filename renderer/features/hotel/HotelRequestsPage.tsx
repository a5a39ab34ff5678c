// The hotel front desk, opened on its stay requests.
import HotelFrontDesk from './HotelFrontDesk';

export default function HotelRequestsPage() {
  return <HotelFrontDesk initialTab="requests" />;
}
