// The relay pane's card for a signed-out account: the account form under a heading that follows
// its mode. The pane stops showing it once its next snapshot reports the account signed in.

import { useState } from 'react';
import { t } from '../../texts';
import { AccountForm } from './AccountForm';
import type { FormMode } from './account_form_rules';
import './account.css';

const CARD_TITLE: Readonly<Record<FormMode, string>> = {
  in: 'Sign in to use Relay',
  up: 'Create your Vandu account',
  reset: 'Reset password',
};

export function RelaySignInCard() {
  const [mode, setMode] = useState<FormMode>('in');
  return (
    <section className="relay-signin-card" data-card="relay-sign-in">
      <h3 className="relay-signin-card__title">{mode === 'in' ? t('Sign in to use Relay') : t(CARD_TITLE[mode])}</h3>
      <AccountForm mode="in" onModeChange={setMode} />
    </section>
  );
}
