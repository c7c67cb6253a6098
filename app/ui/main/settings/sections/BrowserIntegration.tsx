// The page "Browser integration": whether the extension is connected and current, the Repair
// button, the steps that load the extension, and one row per browser the back end knows. The
// banner and the rows come from one status asked when the page is shown (or a repair's answer);
// the steps follow their own 2-second poll.

import { useEffect, useState } from 'react';
import { Icon } from '../../../assets/icons/Icon';
import * as commands from '../../../shell/bridge/commands';
import { now } from '../../../shell/clock';
import { SettingsGroup } from '../../../shell/controls';
import type { BrowserStatus, IntegrationStatus } from '../../../shell/records/generated';
import { toast, toastOnError } from '../../../shell/stores/toast_store';
import { formatDate, t } from '../../../texts';
import { BrowserConnectSteps } from '../../browser/BrowserConnectSteps';
import { browserName, needsRepair } from '../../browser/browser_rules';
import { isStatus, useIntegrationStatusPoller } from '../../browser/integration_poller';
import type { SectionData } from '../section_data';
import '../../browser/browser.css';

// The row's second line and badge.
export function browserRowTexts(row: BrowserStatus): { line: string; badge: 'ready' | 'repair' | 'unsupported' | null } {
  if (row.installed && row.supported === false) {
    const line = (row.note ?? '').startsWith('Snap')
      ? t("The Snap version can't reach Vandu. Install the browser's .deb or .rpm package.")
      : t("The Flatpak version can't reach Vandu. Install the browser's .deb or .rpm package.");
    return { line, badge: 'unsupported' };
  }
  const ready = row.registered && row.pointsToThisHost;
  const line = !row.installed ? t('Not installed')
    : ready ? t('Native messaging host registered')
    : row.registered ? t('Registered for another Vandu copy')
    : t('Not registered');
  return { line, badge: !row.installed ? null : ready ? 'ready' : 'repair' };
}

function StatusBanner({ status, repairing, onRepair }: { status: IntegrationStatus | null; repairing: boolean; onRepair: () => void }) {
  const connected = status?.extensionConnected === true;
  const outdated = status?.extensionOutdated === true;
  const good = connected && !outdated;
  const title = outdated
    ? t('Extension update available ({version} → {appVersion})', { version: status?.extensionVersion ?? '', appVersion: status?.appVersion ?? '' })
    : connected
      ? `${t('Extension connected')}${status?.extensionVersion ? ` · ${status.extensionVersion}` : ''}`
      : t('Extension not seen recently');
  const line = outdated && status?.extensionInstallType === 'development'
    ? t("This one was added by hand and doesn't update by itself: reload it on the extensions page, or remove it and load it again from the folder below.")
    : outdated
      ? t("Browsers don't reload an unpacked extension's files by themselves. Click ↻ Reload next to Vandu on the extensions page, or restart the browser; if it stays old, remove it and load it again from the folder below.")
      : status?.lastSeen
        ? t('Last message {date}', { date: formatDate(status.lastSeen, now()) })
        : t('Install the extension, then open any web page.');
  return (
    <div className={`ibanner ibanner--${good ? 'ok' : 'warn'}`} data-integration={good ? 'ok' : 'warn'}>
      <Icon name={good ? 'check-circle' : 'warning'} size={18} />
      <div className="ibanner__text">
        <div className="ibanner__title">{title}</div>
        <div className="ibanner__line">{line}</div>
      </div>
      {needsRepair(status) ? (
        <button type="button" className="button button--primary button--sm" disabled={repairing} onClick={onRepair}>
          {repairing ? t('Repairing…') : t('Repair')}
        </button>
      ) : null}
    </div>
  );
}

function BrowserRow({ row }: { row: BrowserStatus }) {
  const { line, badge } = browserRowTexts(row);
  const name = row.name || browserName(row.browser);
  return (
    <div className={`brow${row.installed && badge !== 'unsupported' ? '' : ' brow--dim'}`} data-browser-row={row.browser}>
      <Icon name="browser" size={18} />
      <div className="brow__text">
        <div className="brow__name">{name}</div>
        <div className="brow__line">{line}</div>
      </div>
      {badge === 'unsupported' ? <span className="sbadge">{t('Not supported')}</span> : null}
      {badge === 'ready' ? <span className="sbadge sbadge--ok"><Icon name="check" size={11} /> {t('Ready')}</span> : null}
      {badge === 'repair' ? <span className="sbadge sbadge--warn"><Icon name="warning" size={11} /> {t('Needs repair')}</span> : null}
    </div>
  );
}

export function BrowserIntegrationSection({ settings }: SectionData) {
  const [status, setStatus] = useState<IntegrationStatus | null>(null);
  const [repairing, setRepairing] = useState(false);
  const poll = useIntegrationStatusPoller();
  useEffect(() => {
    let shown = true;
    commands.integrationStatus().then((value) => shown && isStatus(value) && setStatus(value), () => {});
    return () => {
      shown = false;
    };
  }, []);
  const repair = async () => {
    setRepairing(true);
    const answer = await toastOnError(commands.repairIntegration(), t('Could not repair the integration'));
    setRepairing(false);
    if (isStatus(answer)) {
      setStatus(answer);
      toast(t('Browser integration repaired'), { kind: 'success' });
    }
  };
  return (
    <>
      <p className="slead">{t('Send downloads and videos from your browser straight to Vandu.')}</p>
      <StatusBanner status={status} repairing={repairing} onRepair={() => void repair()} />
      <SettingsGroup title={t('Install the extension')}>
        <div className="bsteps-card">
          <BrowserConnectSteps status={poll.status ?? status} connected={poll.connected} preferred={settings.preferredBrowser} hideOwnStatus />
        </div>
      </SettingsGroup>
      <SettingsGroup title={t('Browsers')}>
        {status ? status.browsers.map((row) => <BrowserRow key={row.browser} row={row} />) : <p className="brow__hint">{t('Checking…')}</p>}
      </SettingsGroup>
    </>
  );
}
