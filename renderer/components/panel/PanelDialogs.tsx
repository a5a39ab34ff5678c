import { useEffect, useState } from 'react';
import ModalDialog from '@/components/ModalDialog';
import { ConsentBoxes } from '@/components/auth/SignedOutScreens';
import { acceptConsent, needsConsent } from '@/lib/account';
import { apiErrorMessage } from '@/lib/api';
import { guardCancel, guardRevert, guardSaveAndContinue, guardWaitAndContinue, openExternal, useUnsavedGuard } from '@/lib/navigation';
import { legalPageUrl } from '@/lib/panel';
import { sessionGeneration } from '@/lib/session';
import { useStore } from '@/lib/store';
import { useTexts } from '@/lib/texts';

export function UnsavedChangesDialog() {
  const { t } = useTexts();
  const open = useUnsavedGuard((s) => s.dialogOpen);
  // A save on its way: nothing of it can be taken back, only waited for.
  const running = useUnsavedGuard((s) => s.isSaving);
  const [saving, setSaving] = useState(false);
  const [waiting, setWaiting] = useState(false);
  const busy = saving || waiting;
  // The question's own save runs as a save too: its dialog stays as it was asked.
  const waits = (running && !saving) || waiting;
  return (
    <ModalDialog open={open} onClose={guardCancel} role="alertdialog" testId="unsaved-dialog" scoped={false} className="!max-w-lg">
      <h2 className="text-lg font-semibold">{t.unsavedChanges.title}</h2>
      <p className="mt-2 text-sm text-muted-foreground">{waits ? t.unsavedChanges.running : t.unsavedChanges.description}</p>
      <div className="mt-5 flex flex-wrap justify-end gap-2">
        <button type="button" className="btn-ghost" disabled={saving} onClick={guardCancel}>
          {t.unsavedChanges.cancel}
        </button>
        {/* While a save runs nothing sent can be taken back: waiting takes the place of "Geri Al". */}
        {waits ? (
          <button
            type="button"
            className="btn-secondary"
            disabled={waiting}
            onClick={async () => {
              setWaiting(true);
              try {
                await guardWaitAndContinue();
              } finally {
                setWaiting(false);
              }
            }}
          >
            {waiting ? t.unsavedChanges.waiting : t.unsavedChanges.waitAndContinue}
          </button>
        ) : (
          <button type="button" className="btn-secondary" disabled={busy} onClick={guardRevert}>
            {t.unsavedChanges.revert}
          </button>
        )}
        <button
          type="button"
          className="btn-primary"
          data-autofocus
          disabled={busy}
          onClick={async () => {
            setSaving(true);
            try {
              await guardSaveAndContinue();
            } finally {
              setSaving(false);
            }
          }}
        >
          {saving ? t.unsavedChanges.saving : t.unsavedChanges.saveAndContinue}
        </button>
      </div>
    </ModalDialog>
  );
}

// Sessions already asked, by session and user: a sign-out and a new sign-in
// asks again until the terms are accepted.
const consentAsked = new Set<string>();

export function ConsentDialog() {
  const { t, language } = useTexts();
  const user = useStore((s) => s.user);
  const logout = useStore((s) => s.logout);
  const [needsFor, setNeedsFor] = useState<string | null>(null);
  const [terms, setTerms] = useState(false);
  const [privacy, setPrivacy] = useState(false);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');
  const userId = user ? String(user.id) : null;

  useEffect(() => {
    const asked = `${sessionGeneration.current()}:${userId}`;
    if (!userId || consentAsked.has(asked)) return;
    consentAsked.add(asked);
    needsConsent().then(
      (needs) => {
        const stillSignedIn = useStore.getState().user && String(useStore.getState().user!.id) === userId;
        if (stillSignedIn) setNeedsFor(needs ? userId : null);
      },
      () => {},
    );
  }, [userId]);

  const open = needsFor !== null && needsFor === userId;

  async function accept() {
    setError('');
    if (!terms || !privacy) {
      setError(t.legalConsent.required);
      return;
    }
    setSaving(true);
    try {
      await acceptConsent();
      setNeedsFor(null);
    } catch (err) {
      setError(apiErrorMessage(err, '') || t.legalConsent.failed);
    } finally {
      setSaving(false);
    }
  }

  const link = (page: 'terms' | 'kvkkNotice' | 'privacy', text: string) => (
    <button type="button" className="font-medium text-primary hover:underline" onClick={() => void openExternal(legalPageUrl(page, language))}>
      {text}
    </button>
  );

  return (
    <ModalDialog open={open} onClose={() => {}} dismissible={false} testId="consent-dialog">
      <h2 className="text-lg font-semibold">{t.legalConsent.title}</h2>
      <p className="mt-2 text-sm text-muted-foreground">{t.legalConsent.text}</p>
      <div className="mt-3 flex flex-wrap gap-3 text-sm">
        {link('terms', t.legalConsent.termsLink)}
        {link('kvkkNotice', t.legalConsent.kvkkLink)}
        {link('privacy', t.legalConsent.privacyLink)}
      </div>
      <div className="mt-4">
        <ConsentBoxes terms={terms} privacy={privacy} onTerms={setTerms} onPrivacy={setPrivacy} />
      </div>
      {error && (
        <p role="alert" className="mt-3 text-sm text-destructive">
          {error}
        </p>
      )}
      <div className="mt-5 flex justify-end gap-2">
        <button type="button" className="btn-secondary" onClick={logout}>
          {t.legalConsent.logout}
        </button>
        <button type="button" className="btn-primary" disabled={saving || !terms || !privacy} onClick={() => void accept()}>
          {saving ? t.legalConsent.saving : t.legalConsent.accept}
        </button>
      </div>
    </ModalDialog>
  );
}
