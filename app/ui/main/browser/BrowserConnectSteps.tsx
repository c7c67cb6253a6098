// The numbered steps that load the extension into one browser: the picker of installed browsers,
// the steps of its family with the extensions page to copy and open, the folder of the extension
// build that family needs, and the waiting or connected line.

import { useEffect, useState } from 'react';
import { Icon } from '../../assets/icons/Icon';
import * as commands from '../../shell/bridge/commands';
import { clipboardWrite } from '../../shell/clipboard';
import { saveSettings } from '../../shell/settings/save_settings';
import type { IntegrationStatus } from '../../shell/records/generated';
import { toast } from '../../shell/stores/toast_store';
import { t, tRich } from '../../texts';
import { browserFamily, browserName, defaultBrowser, extensionsPage, isBrowserConnected, offeredBrowsers } from './browser_rules';
import './browser.css';

export const COPY_KEYS = 'Ctrl V';

export type BrowserConnectStepsProps = {
  status: IntegrationStatus | null;
  connected: boolean;
  // The saved `preferredBrowser` of the settings ("" for none).
  preferred: string;
  hideOwnStatus?: boolean;
  browser?: string;
  hidePicker?: boolean;
};

// The browser the steps are for: the fixed one, the one picked here, the default of the status's
// rows and the saved preference, the saved preference, else Chrome.
export function stepsBrowser(fixed: string | undefined, picked: string | null, status: IntegrationStatus | null, preferred: string): string {
  if (fixed) return fixed;
  if (picked) return picked;
  if (status) return defaultBrowser(status.browsers, preferred);
  return preferred || 'chrome';
}

// Copies the extensions page's address and starts the browser; the toast says what worked.
export async function copyAndOpen(browser: string): Promise<void> {
  const address = extensionsPage(browser);
  const copied = await clipboardWrite(address);
  const opened = await commands.openBrowser(browser).then(() => true, () => false);
  const name = browserName(browser);
  const body = opened
    ? t('click the address bar, press {keys} and Enter.', { keys: COPY_KEYS })
    : t('Open {browser}, then click the address bar, press {keys} and Enter.', { browser: name, keys: COPY_KEYS });
  if (copied) toast(t('Address copied'), { kind: 'success', body, ms: 6000 });
  else toast(t('Type {address}', { address }), { body, ms: 6000 });
}

// The extension build's folder for the family, null while unknown or when the back end has none.
function useExtensionFolder(firefox: boolean): string | null {
  const [folder, setFolder] = useState<string | null>(null);
  useEffect(() => {
    let current = true;
    setFolder(null);
    commands.extensionFolder(firefox).then(
      (path) => current && setFolder(typeof path === 'string' && path !== '' ? path : null),
      () => current && setFolder(null),
    );
    return () => {
      current = false;
    };
  }, [firefox]);
  return folder;
}

export function FolderField({ folder }: { folder: string | null }) {
  const copy = async () => {
    if (folder && (await clipboardWrite(folder))) toast(t('Folder path copied'), { kind: 'success', ms: 1800 });
  };
  return (
    <div className="bsteps__folder">
      <code className="bsteps__path" data-tip={folder ?? undefined}>{folder ?? '…'}</code>
      <button type="button" className="button button--sm" disabled={!folder} onClick={() => void copy()}>
        <Icon name="copy" size={13} /> {t('Copy path')}
      </button>
      <button type="button" className="button button--sm" disabled={!folder} onClick={() => folder && void commands.openPath(folder).catch(() => null)}>
        <Icon name="folder-open" size={13} /> {t('Show')}
      </button>
    </div>
  );
}

type Step = { title: React.ReactNode; body: React.ReactNode; extra?: React.ReactNode; wide?: boolean };

function familySteps(browser: string, folder: string | null): Step[] {
  const name = browserName(browser);
  const address = extensionsPage(browser);
  const open = (
    <button type="button" className="button button--primary button--sm" onClick={() => void copyAndOpen(browser)}>
      {t('Copy & open {browser}', { browser: name })}
    </button>
  );
  const folderBody = t('In the window that opens, press Ctrl+L, paste the path and press Enter.');
  const openBody = tRich('The button copies {address} and opens {browser}.', { address: <code className="bsteps__code">{address}</code>, browser: name });
  if (browserFamily(browser) === 'firefox') {
    const load = t('Load Temporary Add-on…');
    return [
      { title: t('Open the add-ons debugging page'), body: openBody, extra: open },
      { title: t('Click “{button}”', { button: load }), body: t("It's in the “{section}” section of that page.", { section: `This ${name}` }),
        extra: <span className="bsteps__control" aria-hidden="true">{load}</span> },
      { title: t('Pick manifest.json in the Vandu folder'), body: folderBody, extra: <FolderField folder={folder} />, wide: true },
    ];
  }
  return [
    { title: t('Open the extensions page'), body: openBody, extra: open },
    { title: t('Turn on {toggle}', { toggle: t('Developer mode') }),
      body: browser === 'edge' ? t('The switch is in the left sidebar of the page.') : t('The switch is in the top-right corner of the page.'),
      extra: <span className="bsteps__control bsteps__switch" aria-hidden="true"><i />{t('Developer mode')}</span> },
    { title: t('Click “{button}” and choose the Vandu folder', { button: t('Load unpacked') }), body: folderBody, wide: true,
      extra: <><span className="bsteps__control" aria-hidden="true">{t('Load unpacked')}</span><FolderField folder={folder} /></> },
    { title: t('Pin Vandu next to the address bar'),
      body: t("Click the puzzle icon, then the pin next to Vandu. The check below turns green as soon as it's connected."),
      extra: <span className="bsteps__control" aria-hidden="true"><Icon name="pin" size={12} /> {t('Pin')}</span> },
  ];
}

export function WaitingLine() {
  return (
    <p className="bsteps__waiting" role="status">
      <Icon name="spinner" size={14} className="spin" /> {t('Waiting for the extension…')}{' '}
      <span className="dim">{t("this turns green as soon as it's installed.")}</span>
    </p>
  );
}

export function BrowserConnectSteps({ status, connected, preferred, hideOwnStatus = false, browser: fixed, hidePicker = false }: BrowserConnectStepsProps) {
  const [picked, setPicked] = useState<string | null>(null);
  const browser = stepsBrowser(fixed, picked, status, preferred);
  const firefox = browserFamily(browser) === 'firefox';
  const folder = useExtensionFolder(firefox);
  const isConnected = fixed ? isBrowserConnected(status, fixed) : connected;
  const name = browserName(browser);
  if (isConnected && hideOwnStatus) return null;
  const pick = (id: string) => {
    setPicked(id);
    void saveSettings({ preferredBrowser: id });
  };
  const steps = familySteps(browser, folder);
  return (
    <div className="bsteps" data-browser={browser}>
      {!hidePicker && !fixed ? (
        <div className="bsteps__picker" role="radiogroup" aria-label={t('Your browser')}>
          {offeredBrowsers(status?.browsers).map((id) => (
            <button key={id} type="button" role="radio" aria-checked={id === browser} className={`bsteps__chip${id === browser ? ' on' : ''}`}
              onClick={() => pick(id)}>
              <Icon name="browser" size={14} /> {browserName(id)}
            </button>
          ))}
        </div>
      ) : null}
      <p className="bsteps__intro">
        {t("{browser} asks you to confirm extensions yourself, so Vandu can't add one silently. Load the Vandu extension that came with the app in four short steps:", { browser: name })}
      </p>
      <ol className="bsteps__list">
        {steps.map((step, n) => (
          <li key={n} className={`bsteps__step${step.wide ? ' bsteps__step--wide' : ''}`}>
            <span className="bsteps__n" aria-hidden="true">{n + 1}</span>
            <div className="bsteps__text">
              <div className="bsteps__title">{step.title}</div>
              <div className="bsteps__body">{step.body}</div>
              {step.extra ? <div className="bsteps__extra">{step.extra}</div> : null}
            </div>
          </li>
        ))}
      </ol>
      {isConnected ? (
        <div className="bsteps__done" role="status">
          <Icon name="check-circle" size={16} /> <b>{t('Connected!')}</b>{' '}
          {t('Downloads and videos from {browser} now open in Vandu.', { browser: name })}
        </div>
      ) : hideOwnStatus ? null : <WaitingLine />}
    </div>
  );
}
