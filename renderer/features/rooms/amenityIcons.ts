// An icon per amenity of the catalogue; custom amenities get the tag.
import {
  Accessibility, AirVent, AlarmClock, AlarmSmoke, Baby, Bath, BriefcaseMedical, CigaretteOff, CircleParking, Coffee,
  ConciergeBell, DoorOpen, Dumbbell, Feather, FireExtinguisher, Footprints, GlassWater, KeyRound, Lock, MonitorPlay,
  PawPrint, Plug, Shirt, ShowerHead, Sofa, Sparkles, Tv, VolumeX, Waves, Wifi, Wind, Wine, type LucideIcon,
} from 'lucide-react';
import { BedDouble, Building2, Package, Sun } from '@/lib/frameIcons';
import { Laptop, Phone, Tag } from '@/lib/pageIcons';

const ICONS: Record<string, LucideIcon> = {
  wifi: Wifi, ac: AirVent, smart_tv: Tv, minibar: Wine, safe: Lock, hair_dryer: Wind,
  jacuzzi: Bath, shower: ShowerHead, bathtub: Bath, spa: Sparkles,
  sea_view: Waves, city_view: Building2, balcony: DoorOpen, terrace: Sun,
  breakfast: Coffee, room_service: ConciergeBell, iron: Shirt, desk: Laptop, sofa: Sofa, parking: CircleParking, gym: Dumbbell,
  accessible: Accessibility, pet_friendly: PawPrint, non_smoking: CigaretteOff, soundproof: VolumeX,
  robe: Shirt, slippers: Footprints, kettle: Coffee, toiletries: Package, bottle_water: GlassWater, baby_crib: Baby,
  sofa_bed: BedDouble, hypoallergenic: Feather,
  smoke_detector: AlarmSmoke, fire_extinguisher: FireExtinguisher, keycard: KeyRound, laptop_safe: Lock, first_aid: BriefcaseMedical,
  phone: Phone, streaming: MonitorPlay, wake_up_service: AlarmClock, universal_adapter: Plug,
};

export function amenityIcon(id: string | null | undefined): LucideIcon {
  return (id && ICONS[id]) || Tag;
}
