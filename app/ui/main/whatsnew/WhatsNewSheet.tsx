// The "What's new" sheet: the new version, an invitation to connect the browser while the
// extension is not connected (its status polled every 2 s while the sheet is open) with the steps
// that connect it, and the highlights of this version.

import { Icon } from '../../assets/icons/Icon';
import { useItemStore } from '../../shell/stores/item_store';
import { markText, t } from '../../texts';
import { BrowserConnectSteps } from '../browser/BrowserConnectSteps';
import { INTEGRATION_POLL_MS, useIntegrationStatusPoller } from '../browser/integration_poller';
import './whatsnew.css';

export const HIGHLIGHTS: readonly { icon: string; title: string; body: string }[] = [
  {
    icon: 'bolt', title: markText('Many connections per download'),
    body: markText('Vandu splits a download into up to 32 parallel connections and keeps them all busy until the last byte.'),
  },
  {
    icon: 'browser', title: markText('Works with your browser'),
    body: markText('Add the Vandu extension to Chrome or Edge: download links and videos go straight to Vandu.'),
  },
  {
    icon: 'refresh', title: markText('Pause and resume'),
    body: markText('Pause any time, or lose the connection: Vandu picks up where it stopped.'),
  },
  {
    icon: 'queue', title: markText('Queues and a scheduler'),
    body: markText('Group downloads into queues, limit their speed and let them run at night.'),
  },
];

export function WhatsNewSheet() {
  const version = useItemStore((s) => s.version);
  const preferred = useItemStore((s) => s.settings?.preferredBrowser ?? '');
  const { status, connected } = useIntegrationStatusPoller(INTEGRATION_POLL_MS);
  return (
    <div className="whatsnew">
      <div className="whatsnew__head">
        <span className="whatsnew__mark" aria-hidden="true"><Icon name="download" size={26} /></span>
        <div>
          <h3 className="whatsnew__title">{t('Vandu {version} is here', { version })}</h3>
          <p className="whatsnew__tagline">{t('Downloads. Without the friction.')}</p>
        </div>
      </div>
      {connected ? null : (
        <div className="whatsnew__store">
          <span className="whatsnew__puzzle" aria-hidden="true"><Icon name="puzzle" size={18} /></span>
          <div>
            <div className="whatsnew__store-t1">{t('Connect your browser')}</div>
            <div className="whatsnew__store-t2">{t('Add the Vandu extension to Chrome or Edge so downloads and videos open in Vandu.')}</div>
            <BrowserConnectSteps status={status} connected={connected} preferred={preferred} />
          </div>
        </div>
      )}
      <ul className="whatsnew__list">
        {HIGHLIGHTS.map((h) => (
          <li key={h.title} className="whatsnew__item">
            <span className="whatsnew__icon" aria-hidden="true"><Icon name={h.icon} size={16} /></span>
            <div>
              <div className="whatsnew__item-t1">{t(h.title)}</div>
              <div className="whatsnew__item-t2">{t(h.body)}</div>
            </div>
          </li>
        ))}
      </ul>
    </div>
  );
}
