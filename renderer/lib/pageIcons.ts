// Icons that several lazily loaded pages draw. The build splits a page's
// modules by the set of pages that load them, and it merges the small ones of
// each set differently for each page, so an icon two pages share ended up in
// a chunk of each. Held in one object, they travel as one module: one chunk
// that every page drawing any of them loads. Icons of the frame are loaded
// with the first page already and stay out of here.
import {
  AlertTriangleIcon,
  BanIcon,
  CameraIcon,
  ChevronDownIcon,
  ChevronLeftIcon,
  ChevronRightIcon,
  ClockIcon,
  LaptopIcon,
  MessageCircleIcon,
  MinusIcon,
  PencilIcon,
  PhoneIcon,
  PlusIcon,
  SquareParkingIcon,
  TagIcon,
  Trash2Icon,
  UploadIcon,
  UserCheckIcon,
} from 'lucide-react';

const icons = {
  AlertTriangle: AlertTriangleIcon,
  Ban: BanIcon,
  Camera: CameraIcon,
  ChevronDown: ChevronDownIcon,
  ChevronLeft: ChevronLeftIcon,
  ChevronRight: ChevronRightIcon,
  Clock: ClockIcon,
  Laptop: LaptopIcon,
  MessageCircle: MessageCircleIcon,
  Minus: MinusIcon,
  Pencil: PencilIcon,
  Phone: PhoneIcon,
  Plus: PlusIcon,
  SquareParking: SquareParkingIcon,
  Tag: TagIcon,
  Trash2: Trash2Icon,
  Upload: UploadIcon,
  UserCheck: UserCheckIcon,
};

export const {
  AlertTriangle,
  Ban,
  Camera,
  ChevronDown,
  ChevronLeft,
  ChevronRight,
  Clock,
  Laptop,
  MessageCircle,
  Minus,
  Pencil,
  Phone,
  Plus,
  SquareParking,
  Tag,
  Trash2,
  Upload,
  UserCheck,
} = icons;
