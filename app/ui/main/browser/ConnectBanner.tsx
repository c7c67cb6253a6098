// The slim banner above the download list: the warning that the browser runs an outdated
// extension, or the invitation to connect a browser; "Show how" or "Connect browser" opens the
// settings at the browser section, the close button hides it (see connect_banner_rules.ts).

import { useState } from 'react';
import { Icon } from '../../assets/icons/Icon';
import { useItemStore } from '../../shell/stores/item_store';
import { t, tRich } from '../../texts';
import { extensionsPage } from './browser_rules';
import { CONNECT_BANNER_POLL_MS, connectBannerState, dismissConnectBanner, pageStorage } from './connect_banner_rules';
import { useIntegrationStatusPoller } from './integration_poller';
import './browser.css';

export function ConnectBanner({ onOpen }: { onOpen: () => void }) {
  const { status } = useIntegrationStatusPoller(CONNECT_BANNER_POLL_MS);
  const onboardingDone = useItemStore((s) => s.settings?.onboardingDone ?? true);
  // Bumped by a dismissal, so the state is read again from the storage.
  const [, setHidden] = useState(0);
  const state = connectBannerState(status, onboardingDone, pageStorage);
  if (state === 'hidden' || !status) return <div data-region="connection-banner" hidden />;
  const older = <b>{t('Your browser still runs an older Vandu extension')}</b>;
  const version = status.extensionVersion ?? '';
  let text;
  if (state === 'inviting') {
    text = <><b>{t('Catch downloads straight from your browser.')}</b> {t('Add the Vandu extension — it takes about a minute.')}</>;
  } else if (status.extensionInstallType === 'development') {
    text = <>{older} {t("Yours ({version}) was added by hand and doesn't update by itself: reload it on the extensions page.", { version })}</>;
  } else {
    text = (
      <>
        {tRich('{older} ({version}, Vandu is {appVersion}).', { older, version, appVersion: status.appVersion })}{' '}
        {t('Reload it: on {page} or {page2} click ↻ next to Vandu, or restart the browser.', { page: extensionsPage('chrome'), page2: extensionsPage('edge') })}
      </>
    );
  }
  const hide = () => {
    dismissConnectBanner(state, status, pageStorage);
    setHidden((n) => n + 1);
  };
  return (
    <div data-region="connection-banner" className={`cbanner cbanner--${state}`} data-banner={state}>
      <Icon name="browser" size={16} />
      <span className="cbanner__text">{text}</span>
      <button type="button" className="button button--primary button--sm" onClick={onOpen}>
        {state === 'outdated' ? t('Show how') : t('Connect browser')}
      </button>
      <button type="button" className="cbanner__close" aria-label={t('Hide this reminder')} data-tip={t('Hide')} onClick={hide}>
        <Icon name="x" size={12} />
      </button>
    </div>
  );
}
