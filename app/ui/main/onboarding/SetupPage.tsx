// The guide's setup page: a repair run on entering and on Retry (only the latest run reports),
// the live list of four checks on a 1-second clock, the steps while not connected, and the
// diagnostics card once a check failed or 90 s passed without a hello.

import { useCallback, useEffect, useRef, useState } from 'react';
import { Icon } from '../../assets/icons/Icon';
import * as commands from '../../shell/bridge/commands';
import { errorText } from '../../shell/bridge/reply';
import { after, now } from '../../shell/clock';
import type { IntegrationStatus } from '../../shell/records/generated';
import { t } from '../../texts';
import { BrowserConnectSteps, WaitingLine } from '../browser/BrowserConnectSteps';
import { browserName } from '../browser/browser_rules';
import { type CheckId, type CheckState, type FolderResult, SETUP_TICK_MS, setupChecks, timedOut } from './guide_rules';

type Run = { busy: boolean; repairError: string | null; folder: FolderResult; startedAt: number };

// Starts a run at once and on `retry`; a run that ends after a newer one started is dropped.
function useRepairRuns(): Run & { retry: () => void } {
  const latest = useRef(0);
  const [run, setRun] = useState<Run>(() => ({ busy: true, repairError: null, folder: { known: false }, startedAt: now() }));
  const start = useCallback(() => {
    const id = ++latest.current;
    setRun({ busy: true, repairError: null, folder: { known: false }, startedAt: now() });
    void (async () => {
      const repaired = await commands.repairIntegration().then(() => null, (error: unknown) => errorText(error));
      if (repaired !== null && id === latest.current) setRun((r) => ({ ...r, repairError: repaired }));
      const path = await commands.extensionFolder(false).then((p) => (typeof p === 'string' && p !== '' ? p : null), () => null);
      if (id === latest.current) setRun((r) => ({ ...r, folder: { known: true, path }, busy: false }));
    })();
  }, []);
  useEffect(() => {
    start();
    return () => {
      latest.current++;
    };
  }, [start]);
  return { ...run, retry: start };
}

function useTicker(): number {
  const [clock, setClock] = useState(now);
  useEffect(() => {
    let cancel = () => {};
    const tick = () => {
      setClock(now());
      cancel = after(SETUP_TICK_MS, tick);
    };
    cancel = after(SETUP_TICK_MS, tick);
    return () => cancel();
  }, []);
  return clock;
}

const MARKS: Record<CheckState, string> = { ok: 'check-circle', failed: 'x', pending: 'spinner' };

export function SetupPage({ browser, status, connected, preferred }: {
  browser: string; status: IntegrationStatus | null; connected: boolean; preferred: string;
}) {
  const run = useRepairRuns();
  const clock = useTicker();
  const name = browserName(browser);
  const checks = setupChecks(status, browser, run.folder, run.busy, connected);
  const labels: Record<CheckId, string> = {
    installed: t('{browser} is installed', { browser: name }),
    package: t('Vandu extension package is ready'),
    host: t('Native messaging host registered for {browser}', { browser: name }),
    hello: t('Extension connected from {browser}', { browser: name }),
  };
  const hints: Record<CheckId, string> = {
    installed: t('Install {browser}, or go back and choose another browser.', { browser: name }),
    package: t('The extension files are missing from the Vandu installation. Reinstall Vandu.'),
    host: run.repairError ?? t("Vandu couldn't write the browser registration. Click Retry; if it keeps failing, reinstall Vandu."),
    hello: t('Make sure the Vandu extension is added and switched on in {browser}, then open any web page so it can say hello.', { browser: name }),
  };
  const ids = Object.keys(checks) as CheckId[];
  const late = timedOut(connected, clock, run.startedAt);
  const failed = ids.some((id) => checks[id] === 'failed');
  return (
    <div className="guide__page guide__setup">
      <h2 className="guide__h">{t('Set up Vandu in {browser}', { browser: name })}</h2>
      <p className="guide__p">
        {t('Vandu has prepared the extension and the browser connection. Add the extension in {browser} — the browser asks you to confirm it — and this page checks the connection for you.', { browser: name })}
      </p>
      <ul className="guide__checks">
        {ids.map((id) => (
          <li key={id} className={`guide__check guide__check--${checks[id]}`} data-check={id} data-state={checks[id]}>
            <Icon name={MARKS[checks[id]]} size={15} className={checks[id] === 'pending' ? 'spin' : undefined} /> {labels[id]}
          </li>
        ))}
      </ul>
      {connected ? (
        <div className="bsteps__done guide__connected" role="status">
          <Icon name="check-circle" size={16} />
          <div>
            <b>{t('Connected!')}</b> {t('Vandu and {browser} are talking to each other.', { browser: name })}
            <div className="guide__small">{t('Try it: open a page with a video — the Vandu Download button appears on it. Clicking a download link sends it to Vandu.')}</div>
          </div>
        </div>
      ) : (
        <BrowserConnectSteps status={status} connected={false} preferred={preferred} browser={browser} hideOwnStatus hidePicker />
      )}
      {!connected && (late || failed) ? (
        <div className="guide__diag" role="alert">
          <div className="guide__diag-head">
            <Icon name="warning" size={15} /> <b>{t('Not connected yet')}</b>
            <button type="button" className="button button--primary button--sm" disabled={run.busy} onClick={run.retry}>
              {run.busy ? t('Checking…') : t('Retry')}
            </button>
          </div>
          <ul>
            {ids.filter((id) => checks[id] !== 'ok').map((id) => (
              <li key={id} data-hint={id}><b>{labels[id]}:</b> {hints[id]}</li>
            ))}
            <li>{t("Still stuck? Restart {browser} once after adding the extension, and check that no other download manager's extension is taking over downloads. Settings › Advanced › Troubleshooting › Diagnostics exports a report.", { browser: name })}</li>
          </ul>
        </div>
      ) : null}
      {!connected && !late ? <WaitingLine /> : null}
    </div>
  );
}
