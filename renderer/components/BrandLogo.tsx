import { useStore } from '@/lib/store';

/** The brand mark matching the theme, square at the given size. */
export default function BrandLogo({ size = 32 }: { size?: number }) {
  const theme = useStore((s) => s.theme);
  return (
    <img
      src={theme === 'dark' ? '/logo-white.png' : '/logo.png'}
      alt="Movark"
      width={size}
      height={size}
      style={{ width: size, height: size, objectFit: 'contain' }}
    />
  );
}
