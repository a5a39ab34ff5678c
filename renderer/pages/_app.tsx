import type { AppProps } from 'next/app';
import AppFrame from '@/components/AppFrame';
import '@/lib/i18n/stored';
import { FRAMELESS_ROUTES } from '@/lib/routes';
import '@/styles/globals.css';

export default function App({ Component, pageProps, router }: AppProps) {
  if (FRAMELESS_ROUTES.has(router.pathname)) {
    return <Component {...pageProps} />;
  }
  return (
    <AppFrame>
      <Component {...pageProps} />
    </AppFrame>
  );
}
