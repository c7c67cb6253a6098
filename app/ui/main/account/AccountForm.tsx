// The one sign-in, sign-up and password-reset form: "Continue with Google" (the browser sign-in),
// the e-mail form, and the links between the modes. Every action refreshes the profile; a failure
// shows the back end's text under the form, and the fields keep their text.

import { useState, type FormEvent } from 'react';
import { Icon } from '../../assets/icons/Icon';
import { accountOauth, accountRecover, accountSignIn, accountSignUp } from '../../shell/bridge/commands';
import { markText, t } from '../../texts';
import { refreshProfile } from './account_profile';
import { canSubmit, SUBMIT_LABEL, type FormMode } from './account_form_rules';

type Note = { text: string; tone: 'ok' | 'bad' };
type Busy = 'google' | 'email' | null;

const errorText = (error: unknown): string => (error instanceof Error ? error.message : String(error));

export function AccountForm({ mode: first, onModeChange, autoFocus = false }: {
  mode: FormMode;
  onModeChange?: (mode: FormMode) => void;
  autoFocus?: boolean;
}) {
  const [mode, setModeState] = useState<FormMode>(first);
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [busy, setBusy] = useState<Busy>(null);
  const [note, setNote] = useState<Note | null>(null);

  const setMode = (next: FormMode) => {
    setModeState(next);
    onModeChange?.(next);
  };

  // Runs one action: busy, the note cleared, the command awaited, then the profile refreshed.
  const run = async (kind: Exclude<Busy, null>, action: () => Promise<string | null>) => {
    setBusy(kind);
    setNote(null);
    try {
      const ok = await action();
      await refreshProfile();
      if (ok) setNote({ text: ok, tone: 'ok' });
    } catch (error) {
      setNote({ text: errorText(error), tone: 'bad' });
    } finally {
      setBusy(null);
    }
  };

  const google = () => run('google', async () => {
    await accountOauth('google');
    return null;
  });

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (!canSubmit(mode, email, password, busy !== null)) return;
    void run('email', async () => {
      if (mode === 'in') {
        await accountSignIn(email, password);
        return null;
      }
      if (mode === 'up') {
        const result = await accountSignUp(email, password);
        if (result.signedIn) return null;
        setMode('in');
        return t('Check your inbox to confirm your email, then sign in.');
      }
      await accountRecover(email);
      return t('If an account exists, a reset link is on its way.');
    });
  };

  return (
    <div className="account-form" data-mode={mode}>
      {mode !== 'reset' ? (
        <>
          <button type="button" className="button account-form__google" disabled={busy !== null} aria-busy={busy === 'google'}
            onClick={() => void google()} data-action="google">
            <Icon name="globe" size={16} />
            <span>{busy === 'google' ? t('Continue in your browser…') : t('Continue with Google')}</span>
          </button>
          <div className="account-form__divider" role="separator"><span>{t('or')}</span></div>
        </>
      ) : null}
      <form className="account-form__fields" onSubmit={submit}>
        <label className="account-form__field">
          <Icon name="user" size={14} />
          <input className="input" type="email" name="email" autoComplete="email" placeholder={t('Email')} aria-label={t('Email')}
            value={email} onChange={(e) => setEmail(e.target.value)} autoFocus={autoFocus} data-autofocus={autoFocus ? '' : undefined} />
        </label>
        {mode !== 'reset' ? (
          <label className="account-form__field">
            <Icon name="shield" size={14} />
            <input className="input" type="password" name="password" placeholder={t('Password')} aria-label={t('Password')}
              autoComplete={mode === 'up' ? 'new-password' : 'current-password'} value={password}
              onChange={(e) => setPassword(e.target.value)} />
          </label>
        ) : null}
        <button type="submit" className="button button--primary account-form__submit" aria-busy={busy === 'email'}
          disabled={!canSubmit(mode, email, password, busy !== null)}>
          {t(SUBMIT_LABEL[mode])}
        </button>
      </form>
      {note ? (
        <p className={`account-form__note account-form__note--${note.tone}`} role={note.tone === 'bad' ? 'alert' : 'status'}>{note.text}</p>
      ) : null}
      <div className="account-form__links">
        {mode === 'up'
          ? <button type="button" className="link-button" onClick={() => setMode('in')}>{t('Have an account? Sign in')}</button>
          : <button type="button" className="link-button" onClick={() => setMode('up')}>{t('Create account')}</button>}
        {mode === 'reset'
          ? <button type="button" className="link-button" onClick={() => setMode('in')}>{t('Back to sign in')}</button>
          : <button type="button" className="link-button" onClick={() => setMode('reset')}>{t('Forgot password?')}</button>}
      </div>
    </div>
  );
}

// The submit labels and the headings, for the texts check.
markText('Sign in');
markText('Send reset link');
markText('Sign in to Vandu');
markText('Create your Vandu account');
markText('Reset password');
