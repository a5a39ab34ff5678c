import { Eye, EyeOff, MailCheck, CheckCircle2 } from '@/lib/frameIcons';
import { useEffect, useState, type FormEvent, type ReactNode } from 'react';
import { LanguageSelector, ThemeSwitch } from '@/components/HeaderControls';
import {
  closeRefusedSession, register, requestPasswordReset, resendVerification, signIn, verifyCode,
} from '@/lib/account';
import { apiErrorMessage } from '@/lib/api';
import { openExternal } from '@/lib/navigation';
import { isPanelRole, legalPageUrl } from '@/lib/panel';
import BrowserSignIn from './BrowserSignIn';
import CameraQrDialog from './CameraQrDialog';
import PhoneQrDialog from './PhoneQrDialog';
import { useStore } from '@/lib/store';
import { useTexts } from '@/lib/texts';

export type Screen = 'login' | 'register' | 'forgot-password';

const EMAIL_PATTERN = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

function AuthCard({
  title,
  subtitle,
  children,
  footer,
}: {
  title: string;
  subtitle?: string;
  children: ReactNode;
  footer?: ReactNode;
}) {
  return (
    <div className="flex min-h-full flex-col items-center justify-center gap-3 p-6">
      <div className="flex w-full max-w-sm items-center justify-end gap-1">
        <LanguageSelector />
        <ThemeSwitch />
      </div>
      <section className="card w-full max-w-sm p-6" data-testid="auth-card">
        <h2 className="text-xl font-semibold">{title}</h2>
        {subtitle && <p className="mt-1 text-sm text-muted-foreground">{subtitle}</p>}
        <div className="mt-5">{children}</div>
        {footer && <div className="mt-5 border-t border-border pt-4 text-center text-sm">{footer}</div>}
      </section>
    </div>
  );
}

function ErrorLine({ text }: { text: string }) {
  if (!text) return null;
  return (
    <p role="alert" className="rounded-md bg-destructive-muted px-3 py-2 text-sm text-destructive" data-testid="form-error">
      {text}
    </p>
  );
}

function Field({
  label,
  error,
  children,
}: {
  label: string;
  error?: string;
  children: ReactNode;
}) {
  return (
    <label className="block text-sm">
      <span className="mb-1 block font-medium">{label}</span>
      {children}
      {error && <span className="mt-1 block text-xs text-destructive">{error}</span>}
    </label>
  );
}

function PasswordInput({
  value,
  onChange,
  disabled,
  invalid,
  autoComplete,
}: {
  value: string;
  onChange: (v: string) => void;
  disabled?: boolean;
  invalid?: boolean;
  autoComplete: string;
}) {
  const { t } = useTexts();
  const [shown, setShown] = useState(false);
  const label = shown ? t.login.hidePassword : t.login.showPassword;
  return (
    <span className="relative block">
      <input
        className="input pr-10"
        type={shown ? 'text' : 'password'}
        value={value}
        disabled={disabled}
        aria-invalid={invalid || undefined}
        autoComplete={autoComplete}
        onChange={(e) => onChange(e.target.value)}
      />
      <button
        type="button"
        className="absolute inset-y-0 right-0 flex w-9 items-center justify-center text-muted-foreground"
        aria-label={label}
        title={label}
        onClick={() => setShown((v) => !v)}
      >
        {shown ? <EyeOff size={16} aria-hidden /> : <Eye size={16} aria-hidden />}
      </button>
    </span>
  );
}

function LinkButton({ children, onClick }: { children: ReactNode; onClick: () => void }) {
  return (
    <button type="button" className="font-medium text-primary hover:underline" onClick={onClick}>
      {children}
    </button>
  );
}

function LoginScreen({ go }: { go: (s: Screen) => void }) {
  const { t } = useTexts();
  const login = useStore((s) => s.login);
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [submitted, setSubmitted] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [dialog, setDialog] = useState<'camera' | 'phone' | null>(null);

  const emailMissing = submitted && email.trim() === '';
  const passwordMissing = submitted && password === '';

  async function submit(e: FormEvent) {
    e.preventDefault();
    setError('');
    setSubmitted(true);
    const trimmed = email.trim();
    if (trimmed === '' || password === '') {
      setError(t.login.requiredFields);
      return;
    }
    setBusy(true);
    try {
      const { user, token, refreshToken } = await signIn(trimmed, password);
      if (!isPanelRole(user)) {
        if (typeof refreshToken === 'string' && refreshToken) closeRefusedSession(refreshToken);
        setError(t.loginPage.refusedRole);
        return;
      }
      login(user, token, refreshToken ?? null);
    } catch (err) {
      setError(apiErrorMessage(err, '') || t.login.failed);
    } finally {
      setBusy(false);
    }
  }

  return (
    <AuthCard
      title={t.login.title}
      footer={
        <>
          {t.login.noAccount} <LinkButton onClick={() => go('register')}>{t.login.registerLink}</LinkButton>
        </>
      }
    >
      <form className="space-y-4" onSubmit={submit} noValidate>
        <ErrorLine text={error} />
        <Field label={t.login.email} error={emailMissing ? t.login.fieldRequired : undefined}>
          <input
            className="input"
            type="email"
            autoComplete="username"
            value={email}
            disabled={busy}
            aria-invalid={emailMissing || undefined}
            onChange={(e) => setEmail(e.target.value)}
          />
        </Field>
        <Field label={t.login.password} error={passwordMissing ? t.login.fieldRequired : undefined}>
          <PasswordInput
            value={password}
            onChange={setPassword}
            disabled={busy}
            invalid={passwordMissing}
            autoComplete="current-password"
          />
        </Field>
        <div className="text-right text-sm">
          <LinkButton onClick={() => go('forgot-password')}>{t.login.forgotPassword}</LinkButton>
        </div>
        <button type="submit" className="btn-primary w-full" disabled={busy}>
          {busy ? t.login.submitting : t.login.submit}
        </button>
      </form>
      <div className="my-4 flex items-center gap-3 text-xs text-muted-foreground">
        <span className="h-px flex-1 bg-border" />
        {t.loginPage.or}
        <span className="h-px flex-1 bg-border" />
      </div>
      <BrowserSignIn disabled={busy}>
        <div className="mt-2 grid grid-cols-2 gap-2" data-slot="qr-sign-in">
          <button type="button" className={QR_BUTTON} disabled={busy} onClick={() => setDialog('camera')}>
            {t.qrSignIn.cameraButton}
          </button>
          <button type="button" className={QR_BUTTON} disabled={busy} onClick={() => setDialog('phone')}>
            {t.qrSignIn.phoneButton}
          </button>
        </div>
      </BrowserSignIn>
      <CameraQrDialog open={dialog === 'camera'} onClose={() => setDialog(null)} />
      <PhoneQrDialog open={dialog === 'phone'} onClose={() => setDialog(null)} />
    </AuthCard>
  );
}

// Side by side in a narrow card: a long label (English) wraps instead of spilling out.
const QR_BUTTON = 'btn-secondary h-auto min-h-9 whitespace-normal py-1.5 text-center text-sm leading-tight';

function ConsentBoxes({
  terms,
  privacy,
  onTerms,
  onPrivacy,
}: {
  terms: boolean;
  privacy: boolean;
  onTerms: (v: boolean) => void;
  onPrivacy: (v: boolean) => void;
}) {
  const { t, language } = useTexts();
  return (
    <div className="space-y-2 text-sm">
      <label className="flex items-start gap-2">
        <input type="checkbox" className="mt-1" checked={terms} onChange={(e) => onTerms(e.target.checked)} />
        <span>
          {t.register.acceptTerms}{' '}
          <LinkButton onClick={() => void openExternal(legalPageUrl('terms', language))}>{t.register.termsLink}</LinkButton>
        </span>
      </label>
      <label className="flex items-start gap-2">
        <input type="checkbox" className="mt-1" checked={privacy} onChange={(e) => onPrivacy(e.target.checked)} />
        <span>
          {t.register.acceptPrivacy}{' '}
          <LinkButton onClick={() => void openExternal(legalPageUrl('kvkkNotice', language))}>
            {t.register.kvkkLink}
          </LinkButton>
        </span>
      </label>
    </div>
  );
}

export { ConsentBoxes };

function RegisterScreen({ go }: { go: (s: Screen) => void }) {
  const { t, language } = useTexts();
  const [step, setStep] = useState<'form' | 'code' | 'done'>('form');
  const [form, setForm] = useState({ name: '', phone: '', email: '', role: 'vendor', password: '', repeat: '' });
  const [terms, setTerms] = useState(false);
  const [privacy, setPrivacy] = useState(false);
  const [code, setCode] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [notice, setNotice] = useState('');
  const set = (key: keyof typeof form) => (v: string) => setForm((f) => ({ ...f, [key]: v }));

  async function submitForm(e: FormEvent) {
    e.preventDefault();
    setError('');
    if (!form.name.trim() || !form.email.trim() || !form.password) return setError(t.register.requiredFields);
    if (form.password.length < 8) return setError(t.register.passwordTooShort);
    if (form.password !== form.repeat) return setError(t.register.passwordMismatch);
    if (!terms || !privacy) return setError(t.register.consentRequired);
    setBusy(true);
    try {
      await register({
        name: form.name.trim(),
        email: form.email.trim(),
        ...(form.phone.trim() ? { phone: form.phone.trim() } : {}),
        password: form.password,
        role: form.role,
        acceptTerms: terms,
        acceptPrivacy: privacy,
        locale: language,
      });
      setStep('code');
    } catch (err) {
      setError(apiErrorMessage(err, '') || t.register.failed);
    } finally {
      setBusy(false);
    }
  }

  async function submitCode(e: FormEvent) {
    e.preventDefault();
    setError('');
    setNotice('');
    const trimmed = code.trim();
    if (!/^\d{6}$/.test(trimmed)) return setError(t.register.codeInvalid);
    setBusy(true);
    try {
      await verifyCode(form.email.trim(), trimmed);
      setStep('done');
    } catch (err) {
      setError(apiErrorMessage(err, '') || t.register.codeFailed);
    } finally {
      setBusy(false);
    }
  }

  async function resend() {
    setError('');
    setNotice('');
    try {
      await resendVerification(form.email.trim());
      setNotice(t.register.codeResent);
    } catch (err) {
      setError(apiErrorMessage(err, '') || t.register.codeFailed);
    }
  }

  const footer = (
    <>
      {t.register.haveAccount} <LinkButton onClick={() => go('login')}>{t.register.loginLink}</LinkButton>
    </>
  );

  if (step === 'done') {
    return (
      <AuthCard title={t.register.doneTitle}>
        <div className="flex flex-col items-center gap-4 text-center">
          <CheckCircle2 size={40} className="text-success" aria-hidden />
          <p className="text-sm">{t.register.doneText}</p>
          <button type="button" className="btn-primary w-full" onClick={() => go('login')}>
            {t.register.loginLink}
          </button>
        </div>
      </AuthCard>
    );
  }

  if (step === 'code') {
    return (
      <AuthCard title={t.register.codeTitle} subtitle={t.register.codeText} footer={footer}>
        <form className="space-y-4" onSubmit={submitCode} noValidate>
          <ErrorLine text={error} />
          {notice && <p className="text-sm text-success">{notice}</p>}
          <input
            className="input text-center text-lg tracking-[0.5em]"
            inputMode="numeric"
            autoComplete="one-time-code"
            maxLength={6}
            value={code}
            aria-label={t.register.codeTitle}
            onChange={(e) => setCode(e.target.value.replace(/\D/g, '').slice(0, 6))}
          />
          <button type="submit" className="btn-primary w-full" disabled={busy}>
            {t.register.codeTitle}
          </button>
          <div className="text-center text-sm">
            <LinkButton onClick={() => void resend()}>{t.register.resendCode}</LinkButton>
          </div>
        </form>
      </AuthCard>
    );
  }

  return (
    <AuthCard title={t.register.title} footer={footer}>
      <form className="space-y-3" onSubmit={submitForm} noValidate>
        <ErrorLine text={error} />
        <Field label={t.register.name}>
          <input className="input" value={form.name} disabled={busy} autoComplete="name" onChange={(e) => set('name')(e.target.value)} />
        </Field>
        <Field label={t.register.phone}>
          <input
            className="input"
            type="tel"
            placeholder={t.register.phonePlaceholder}
            value={form.phone}
            disabled={busy}
            onChange={(e) => set('phone')(e.target.value)}
          />
        </Field>
        <Field label={t.register.email}>
          <input className="input" type="email" value={form.email} disabled={busy} onChange={(e) => set('email')(e.target.value)} />
        </Field>
        <Field label={t.register.accountType}>
          <select className="input" value={form.role} disabled={busy} onChange={(e) => set('role')(e.target.value)}>
            <option value="vendor">{t.register.typeVendor}</option>
            <option value="customer">{t.register.typeCustomer}</option>
          </select>
        </Field>
        <Field label={t.register.password}>
          <PasswordInput value={form.password} onChange={set('password')} disabled={busy} autoComplete="new-password" />
        </Field>
        <Field label={t.register.passwordRepeat}>
          <PasswordInput value={form.repeat} onChange={set('repeat')} disabled={busy} autoComplete="new-password" />
        </Field>
        <ConsentBoxes terms={terms} privacy={privacy} onTerms={setTerms} onPrivacy={setPrivacy} />
        <button type="submit" className="btn-primary w-full" disabled={busy}>
          {busy ? t.register.submitting : t.register.submit}
        </button>
        <div className="text-sm">
          <LinkButton onClick={() => go('login')}>{t.register.back}</LinkButton>
        </div>
      </form>
    </AuthCard>
  );
}

function ForgotPasswordScreen({ go }: { go: (s: Screen) => void }) {
  const { t } = useTexts();
  const [email, setEmail] = useState('');
  const [sentTo, setSentTo] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');

  async function submit(e: FormEvent) {
    e.preventDefault();
    setError('');
    const trimmed = email.trim();
    if (!trimmed) return setError(t.forgotPassword.emailRequired);
    if (!EMAIL_PATTERN.test(trimmed)) return setError(t.forgotPassword.emailInvalid);
    setBusy(true);
    try {
      await requestPasswordReset(trimmed);
      setSentTo(trimmed);
    } catch (err) {
      setError(apiErrorMessage(err, '') || t.forgotPassword.failed);
    } finally {
      setBusy(false);
    }
  }

  if (sentTo !== null) {
    return (
      <AuthCard title={t.forgotPassword.sentTitle}>
        <div className="space-y-3 text-center text-sm">
          <MailCheck size={40} className="mx-auto text-success" aria-hidden />
          <p>
            <strong>{sentTo}</strong> {t.forgotPassword.sentText}
          </p>
          <p>
            {t.forgotPassword.validityPrefix} <strong>{t.forgotPassword.validityHours}</strong>{' '}
            {t.forgotPassword.validitySuffix}
          </p>
          <button
            type="button"
            className="btn-secondary w-full"
            onClick={() => {
              setSentTo(null);
              setEmail('');
            }}
          >
            {t.forgotPassword.resetAgain}
          </button>
          <button type="button" className="btn-primary w-full" onClick={() => go('login')}>
            {t.forgotPassword.backToLogin}
          </button>
        </div>
      </AuthCard>
    );
  }

  return (
    <AuthCard
      title={t.forgotPassword.title}
      footer={<LinkButton onClick={() => go('login')}>{t.forgotPassword.backToLogin}</LinkButton>}
    >
      <form className="space-y-4" onSubmit={submit} noValidate>
        <ErrorLine text={error} />
        <Field label={t.forgotPassword.email}>
          <input className="input" type="email" value={email} disabled={busy} onChange={(e) => setEmail(e.target.value)} />
        </Field>
        <button type="submit" className="btn-primary w-full" disabled={busy}>
          {busy ? t.forgotPassword.submitting : t.forgotPassword.submit}
        </button>
      </form>
    </AuthCard>
  );
}

/** The three signed-out screens; the page always starts on "login". */
export default function SignedOutScreens() {
  const { t } = useTexts();
  const [screen, setScreen] = useState<Screen>('login');
  useEffect(() => {
    document.title =
      screen === 'register'
        ? t.loginPage.documentTitleRegister
        : screen === 'forgot-password'
          ? t.loginPage.documentTitleForgot
          : t.loginPage.documentTitleLogin;
  }, [screen, t]);
  if (screen === 'register') return <RegisterScreen go={setScreen} />;
  if (screen === 'forgot-password') return <ForgotPasswordScreen go={setScreen} />;
  return <LoginScreen go={setScreen} />;
}
