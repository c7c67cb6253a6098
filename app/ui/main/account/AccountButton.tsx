// The sidebar's account button: the avatar and the name when signed in, "Sign in" otherwise; it
// opens the account sheet.

import { Icon } from '../../assets/icons/Icon';
import { uiStore } from '../../shell/stores/ui_store';
import { t } from '../../texts';
import { displayName, useAccountProfile } from './account_profile';
import { Avatar } from './Avatar';
import './account.css';

export function AccountButton() {
  const profile = useAccountProfile();
  const signedIn = profile?.signedIn === true;
  const tip = signedIn ? t('Account') : t('Sign in');
  return (
    <button type="button" className="account-button" data-tip={tip} aria-label={tip} data-entry="account"
      onClick={() => uiStore.getState().openSheet({ kind: 'account' })}>
      {signedIn ? <Avatar profile={profile} size={26} /> : (
        <span className="avatar avatar--empty" style={{ width: 26, height: 26 }}><Icon name="user" size={14} /></span>
      )}
      <span className="account-button__label">{signedIn ? displayName(profile) : t('Sign in')}</span>
    </button>
  );
}
