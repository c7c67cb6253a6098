// The "Account" sheet: a placeholder until the first profile, the form while signed out, and the
// user with "Sign out" while signed in.

import { useState } from 'react';
import { Icon } from '../../assets/icons/Icon';
import { accountSignOut } from '../../shell/bridge/commands';
import { t } from '../../texts';
import { AccountForm } from './AccountForm';
import { displayName, refreshProfile, useAccountProfile } from './account_profile';
import type { FormMode } from './account_form_rules';
import { Avatar } from './Avatar';
import './account.css';

export function AccountSheet() {
  const profile = useAccountProfile();
  const [mode, setMode] = useState<FormMode>('in');
  const [leaving, setLeaving] = useState(false);
  if (!profile) return <div className="account-sheet account-sheet--pending" data-account="pending" />;
  if (!profile.signedIn) {
    return (
      <div className="account-sheet" data-account="signed-out">
        <p className="account-sheet__lead">{t('An account lets you pair a phone for Phone Relay. Downloading works without one.')}</p>
        <AccountForm mode={mode} onModeChange={setMode} />
      </div>
    );
  }
  const signOut = async () => {
    setLeaving(true);
    try {
      await accountSignOut();
      await refreshProfile();
    } catch {
      // nothing is shown; the button becomes active again
    } finally {
      setLeaving(false);
    }
  };
  return (
    <div className="account-sheet" data-account="signed-in">
      <div className="account-sheet__user">
        <Avatar profile={profile} size={56} />
        <div className="account-sheet__who">
          <h2 className="account-sheet__name">{displayName(profile)}</h2>
          {profile.email ? <div className="account-sheet__email">{profile.email}</div> : null}
        </div>
      </div>
      <div className="account-sheet__foot">
        <button type="button" className="button" disabled={leaving} onClick={() => void signOut()}>
          <Icon name="power" size={14} />
          <span>{t('Sign out')}</span>
        </button>
      </div>
    </div>
  );
}
