// The hotel front desk, opened on its rooms overview.
import HotelFrontDesk from './HotelFrontDesk';

export default function HotelPage() {
  return <HotelFrontDesk initialTab="rooms" />;
}
