// The first-run guide: a five-page sheet of the main window (welcome, browser, setup,
// preferences, done), open while the settings say `onboardingDone` false. Its page and picked
// browser live as long as the view, so a guide opened again shows the page where it was left;
// finishing or closing saves `onboardingDone` true with the guide's browser.

import { useState, type ReactNode } from 'react';
import { Icon } from '../../assets/icons/Icon';
import { ModalDialog } from '../../shell/modal/ModalDialog';
import { pickFolder } from '../../shell/pickers';
import type { IntegrationStatus, JsonObject } from '../../shell/records/generated';
import { saveSettings } from '../../shell/settings/save_settings';
import { useItemStore } from '../../shell/stores/item_store';
import { t, tRich } from '../../texts';
import { browserName, isBrowserConnected } from '../browser/browser_rules';
import { useIntegrationStatusPoller } from '../browser/integration_poller';
import { FEATURED_BROWSERS, GUIDE_POLL_MS, guideBrowser, isInstalled, otherInstalled, rowOf } from './guide_rules';
import { SetupPage } from './SetupPage';
import './onboarding.css';

const FULL_NAMES: Record<string, string> = { chrome: 'Google Chrome', edge: 'Microsoft Edge' };
const THEMES = [
  { value: 'light', label: 'Light' },
  { value: 'dark', label: 'Dark' },
  { value: 'system', label: 'Match system' },
] as const;

function WelcomePage() {
  return (
    <div className="guide__page guide__welcome">
      <div className="guide__tile" aria-hidden="true"><Icon name="download" size={40} /></div>
      <div className="guide__rise">
        <div className="guide__mark">Vandu</div>
        <div className="guide__tagline">{t('Downloads. Without the friction.')}</div>
      </div>
      <p className="guide__p guide__rise guide__rise--late">
        {t('Welcome to Vandu, your modern download management experience.')}<br />
        {t('Made by the Vandu developers.')}
      </p>
      <p className="guide__notice">
        {t('Built on open-source software, including Nuvex Download Manager.')}<br />
        {t('© {year} the Vandu developers. All rights reserved.', { year: new Date().getFullYear() })}
      </p>
    </div>
  );
}

function BrowserPage({ status, browser, onPick }: { status: IntegrationStatus | null; browser: string | null; onPick: (id: string) => void }) {
  const others = otherInstalled(status);
  const noneFound = !!status && !FEATURED_BROWSERS.some((id) => isInstalled(status, id)) && others.length === 0;
  return (
    <div className="guide__page">
      <h2 className="guide__h">{t("Let's connect your browser.")}</h2>
      <p className="guide__p">{t('Choose the browser you use. Vandu will prepare and configure the matching browser extension.')}</p>
      <div className="guide__cards" role="radiogroup" aria-label={t('Your browser')}>
        {FEATURED_BROWSERS.map((id, n) => {
          const installed = isInstalled(status, id);
          const badge = !status ? t('Checking…') : installed ? t('Installed') : t('Not detected');
          return (
            <button key={id} type="button" role="radio" aria-checked={browser === id} aria-disabled={!installed} data-card={id}
              className={`guide__card${installed ? '' : ' guide__card--off'}`} style={{ animationDelay: `${50 + n * 60}ms` }}
              onClick={() => installed && onPick(id)}>
              {browser === id ? <span className="guide__selected"><Icon name="check" size={12} /></span> : null}
              <Icon name="browser" size={44} />
              <span className="guide__card-name">{FULL_NAMES[id]}</span>
              <span className={`sbadge${installed ? ' sbadge--ok' : ''}`}>{badge}</span>
            </button>
          );
        })}
      </div>
      {others.length > 0 ? (
        <div className="guide__others">
          <span>{t('Also found on this PC:')}</span>
          {others.map((row) => (
            <button key={row.browser} type="button" className={`bsteps__chip${browser === row.browser ? ' on' : ''}`} onClick={() => onPick(row.browser)}>
              {row.name || browserName(row.browser)}
            </button>
          ))}
        </div>
      ) : null}
      {noneFound ? (
        <div className="ibanner ibanner--warn guide__none" role="status">
          <Icon name="warning" size={16} />
          <span>{t("Vandu didn't find Chrome or Edge on this PC. You can still download links in Vandu, and connect a browser later from Settings › Browser integration.")}</span>
        </div>
      ) : null}
    </div>
  );
}

function PreferencesPage() {
  const folder = useItemStore((s) => s.settings?.downloads.defaultDir ?? '');
  const theme = useItemStore((s) => s.settings?.appearance.theme ?? 'system');
  const change = async () => {
    const chosen = await pickFolder(folder || null);
    if (chosen) void saveSettings({ downloads: { defaultDir: chosen } } as unknown as JsonObject);
  };
  return (
    <div className="guide__page">
      <h2 className="guide__h">{t('Make it yours')}</h2>
      <div className="guide__folder">
        <Icon name="folder" size={18} />
        <div className="guide__folder-text">
          <div>{t('Download folder')}</div>
          <code>{folder}</code>
        </div>
        <button type="button" className="button button--sm" onClick={() => void change()}>{t('Change…')}</button>
      </div>
      <div className="guide__themes">
        {THEMES.map((th) => (
          <button key={th.value} type="button" className={`guide__theme guide__theme--${th.value}`} aria-pressed={theme === th.value}
            onClick={() => void saveSettings({ appearance: { theme: th.value } } as unknown as JsonObject)}>
            <span className="guide__preview" aria-hidden="true"><i /><i /></span>
            {t(th.label)}
          </button>
        ))}
      </div>
    </div>
  );
}

function DonePage({ browser, connected }: { browser: string | null; connected: boolean }) {
  const name = browser ? browserName(browser) : '';
  const line = connected && browser
    ? <><Icon name="browser" size={20} /> {t('Vandu is connected to {browser}.', { browser: name })}</>
    : browser ? t('Connect {browser} any time from Settings › Browser integration.', { browser: name })
    : t('Connect your browser any time from Settings › Browser integration.');
  return (
    <div className="guide__page guide__done">
      <div className="guide__burst"><Icon name="check" size={34} /></div>
      <h2 className="guide__h">{connected ? t("You're all set.") : t("You're almost set.")}</h2>
      <p className="guide__p">{line}</p>
      <p className="guide__p">{tRich('Press {keys} to add a link, drop links anywhere on the window, or just download from your browser.', {
        keys: <span className="guide__keys"><kbd>Ctrl</kbd><kbd>N</kbd></span> })}</p>
    </div>
  );
}

// Mounted for the page's life; the page and the pick outlive a close.
export function OnboardingGuide() {
  const open = useItemStore((s) => (s.settings ? s.settings.onboardingDone === false : false));
  const [page, setPage] = useState(0);
  const [picked, setPicked] = useState<string | null>(null);
  return open ? <OpenGuide page={page} setPage={setPage} picked={picked} setPicked={setPicked} /> : null;
}

function OpenGuide({ page, setPage, picked, setPicked }: {
  page: number; setPage: (page: number) => void; picked: string | null; setPicked: (id: string) => void;
}) {
  const preferred = useItemStore((s) => s.settings?.preferredBrowser ?? '');
  const { status } = useIntegrationStatusPoller(GUIDE_POLL_MS);
  const browser = guideBrowser(picked, preferred);
  const connected = browser ? isBrowserConnected(status, browser) : false;
  const pick = (id: string) => {
    setPicked(id);
    void saveSettings({ preferredBrowser: id });
  };
  const finish = () => void saveSettings(browser ? { onboardingDone: true, preferredBrowser: browser } : { onboardingDone: true });
  const forwardLabel = page === 0 ? t('Get started') : page === 2 && !connected ? t('Skip for now') : t('Continue');
  const forwardGhost = page === 2 && !connected;
  const browserReady = rowOf(status, browser)?.installed === true;
  const forwardOff = page === 1 && !browserReady;
  const footer: ReactNode = (
    <div className="guide__footer">
      {page >= 1 && page <= 3 ? <button type="button" className="button button--quiet" onClick={() => setPage(page === 3 && !browserReady ? 1 : page - 1)}>{t('Back')}</button> : null}
      <span className="guide__spacer" />
      {/* Skip on the welcome page ends the guide; on the browser page it leaves the browser for
          later and goes on to the folder and theme. */}
      {page <= 1 ? <button type="button" className="button button--quiet" onClick={page === 0 ? finish : () => setPage(3)}>{t('Skip')}</button> : null}
      {page <= 3 ? (
        <button type="button" data-autofocus data-forward="" className={`button${forwardGhost ? ' button--quiet' : ' button--primary'}`}
          disabled={forwardOff} onClick={() => setPage(page + 1)}>{forwardLabel}</button>
      ) : (
        <button type="button" data-autofocus className="button button--primary" onClick={finish}>{t('Continue to Vandu')}</button>
      )}
    </div>
  );
  return (
    <ModalDialog open onClose={finish} variant="sheet" width={720} height={680} footer={footer} className="guide" label={t('Welcome to Vandu')}>
      <div className="guide__dots" aria-hidden="true">
        {[0, 1, 2, 3, 4].map((n) => <i key={n} className={n <= page ? 'on' : undefined} />)}
      </div>
      <div className="guide__body" key={page} data-page={page}>
        {page === 0 ? <WelcomePage /> : null}
        {page === 1 ? <BrowserPage status={status} browser={browser} onPick={pick} /> : null}
        {page === 2 && browser ? <SetupPage browser={browser} status={status} connected={connected} preferred={preferred} /> : null}
        {page === 3 ? <PreferencesPage /> : null}
        {page === 4 ? <DonePage browser={browser} connected={connected} /> : null}
      </div>
    </ModalDialog>
  );
}
