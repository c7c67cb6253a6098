// @vitest-environment jsdom
// The first-run guide on the mock back end, on a hand-stepped page clock: no browser found, a
// saved Firefox preference, a hello after 10 s, the 90 s wait and Retry, a failed repair, and
// closing with Escape.
import { act, cleanup, configure, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, test } from 'vitest';
import { setClock } from '../../shell/clock';
import { browserRow, integrationStatus } from '../../shell/bridge/mock/integration_fixtures';
import type { IntegrationStatus, JsonObject, Settings } from '../../shell/records/generated';
import { saveSettings } from '../../shell/settings/save_settings';
import { itemStore } from '../../shell/stores/item_store';
import { OnboardingGuide } from './OnboardingGuide';

configure({ asyncUtilTimeout: 30000 });
const mock = () => window.__vanduMock!;
const calls = (cmd: string) => mock().log.filter((c) => c.cmd === cmd).map((c) => c.args);

// A clock the test steps: timers run in time order as it passes them.
let time = 0;
let timers: { at: number; run: () => void; id: number }[] = [];
let nextId = 0;
const settle = () => act(async () => {
  for (let n = 0; n < 5; n++) await new Promise((resolve) => setTimeout(resolve, 0));
});
async function advance(ms: number) {
  const end = time + ms;
  for (;;) {
    timers.sort((a, b) => a.at - b.at || a.id - b.id);
    const due = timers[0];
    if (!due || due.at > end) break;
    timers.shift();
    time = due.at;
    await act(async () => due.run());
    await settle();
  }
  time = end;
  await settle();
}

const row = browserRow;
const status = (given: Partial<IntegrationStatus> = {}) => integrationStatus(time, given);

let fresh: Settings;
beforeAll(async () => {
  await itemStore.getState().init();
  mock().stop();
  fresh = structuredClone(itemStore.getState().settings!);
});
beforeEach(() => {
  time = Date.parse('2026-03-01T10:00:00Z');
  timers = [];
  setClock({
    now: () => time,
    after: (ms, run) => {
      const timer = { at: time + ms, run, id: nextId++ };
      timers.push(timer);
      return () => (timers = timers.filter((t) => t !== timer));
    },
  });
  (mock().log as unknown[]).length = 0;
});
afterEach(async () => {
  cleanup();
  setClock(null);
  for (const cmd of ['integration_status', 'repair_integration', 'update_settings']) {
    mock().fail(cmd, null);
    mock().answer(cmd, undefined);
  }
  await saveSettings(structuredClone(fresh) as unknown as JsonObject);
});

const button = (name: string) => screen.getByRole('button', { name });
const check = (id: string) => document.querySelector(`[data-check="${id}"]`)?.getAttribute('data-state');
async function show(settings: JsonObject = {}) {
  await act(() => saveSettings({ onboardingDone: false, ...settings }));
  render(<OnboardingGuide />);
  await settle();
  (mock().log as unknown[]).length = 0;
}
async function toPage(n: number) {
  for (let page = 0; page < n; page++) {
    fireEvent.click(document.querySelector('[data-forward]')!);
    await settle();
  }
}

describe('the browser page', () => {
  test('no browser installed: both cards not detected, the warning, Continue disabled; Skip goes on to the folder and theme', async () => {
    mock().answer('integration_status', status({ browsers: [row('chrome', { installed: false })] }));
    await show();
    expect(button('Get started')).toBeTruthy();
    await toPage(1);
    const cards = screen.getAllByRole('radio');
    expect(cards.map((c) => c.textContent)).toEqual(['Google ChromeNot detected', 'Microsoft EdgeNot detected']);
    expect(cards.every((c) => c.getAttribute('aria-disabled') === 'true')).toBe(true);
    expect(screen.getByText(/Vandu didn't find Chrome or Edge on this PC\./)).toBeTruthy();
    expect((button('Continue') as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(cards[0]!);
    expect(calls('update_settings')).toEqual([]);
    fireEvent.click(button('Skip'));
    await settle();
    expect(calls('update_settings')).toEqual([]);
    expect(screen.getByText('Make it yours')).toBeTruthy();
    fireEvent.click(button('Back'));
    await settle();
    expect(screen.getByText("Let's connect your browser.")).toBeTruthy();
    fireEvent.click(button('Skip'));
    await settle();
    fireEvent.click(button('Continue'));
    await settle();
    fireEvent.click(button('Continue to Vandu'));
    await settle();
    expect(calls('update_settings')).toEqual([{ patch: { onboardingDone: true } }]);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  test('Escape on the browser page saves the guide as done with the picked browser; reopened it is where it was', async () => {
    mock().answer('integration_status', status({ browsers: [row('chrome'), row('edge'), row('brave', { name: 'Brave Browser' })] }));
    await show();
    await toPage(1);
    expect(screen.getByText('Also found on this PC:')).toBeTruthy();
    fireEvent.click(button('Brave Browser'));
    await settle();
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    await settle();
    expect(calls('update_settings').at(-1)).toEqual({ patch: { onboardingDone: true, preferredBrowser: 'brave' } });
    expect(screen.queryByRole('dialog')).toBeNull();
    await act(() => saveSettings({ onboardingDone: false }));
    await settle();
    expect(screen.getByText("Let's connect your browser.")).toBeTruthy();
  });
});

describe('the setup page', () => {
  test('a saved Firefox is the guide\'s browser without a click; the package check asks the chromium folder', async () => {
    mock().answer('integration_status', status({ browsers: [row('chrome', { installed: false }), row('firefox')] }));
    await show({ preferredBrowser: 'firefox' });
    await toPage(1);
    expect((button('Continue') as HTMLButtonElement).disabled).toBe(false);
    await toPage(1);
    expect(screen.getByText('Set up Vandu in Firefox')).toBeTruthy();
    expect(screen.getByText('Firefox is installed')).toBeTruthy();
    expect(calls('repair_integration').length).toBe(1);
    expect(calls('extension_folder')).toContainEqual({ firefox: false });
    expect(check('package')).toBe('ok');
    expect(check('host')).toBe('ok');
    expect(check('hello')).toBe('pending');
  });

  test('a hello 10 s after the page opened turns the check ok and the forward button Continue', async () => {
    mock().answer('integration_status', status({ browsers: [row('chrome')] }));
    await show({ preferredBrowser: 'chrome' });
    await toPage(2);
    expect(button('Skip for now').className).toContain('button--quiet');
    await advance(10_000);
    mock().answer('integration_status', status({ browsers: [row('chrome')], extensionBrowsers: { chrome: time }, now: time }));
    await advance(1_500);
    expect(check('hello')).toBe('ok');
    expect(screen.getByText('Connected!')).toBeTruthy();
    expect(button('Continue').className).toContain('button--primary');
    expect(document.querySelector('.bsteps')).toBeNull();
  });

  test('90 s without a hello list the pending check; Retry runs again and waits 90 s more', async () => {
    mock().answer('integration_status', status({ browsers: [row('chrome')] }));
    await show({ preferredBrowser: 'chrome' });
    await toPage(2);
    await advance(90_000);
    expect(screen.queryByRole('alert')).toBeNull();
    await advance(1_000);
    const card = screen.getByRole('alert');
    expect(card.querySelector('[data-hint="hello"]')?.textContent).toBe(
      'Extension connected from Chrome: Make sure the Vandu extension is added and switched on in Chrome, then open any web page so it can say hello.');
    expect(card.textContent).toContain('Settings › Advanced › Troubleshooting › Diagnostics exports a report.');
    fireEvent.click(button('Retry'));
    await settle();
    expect(calls('repair_integration').length).toBe(2);
    expect(screen.queryByRole('alert')).toBeNull();
    await advance(90_000);
    expect(screen.queryByRole('alert')).toBeNull();
    await advance(1_000);
    expect(screen.getByRole('alert')).toBeTruthy();
  });

  test('a failed repair is the host check\'s hint until a Retry; then the check follows the status', async () => {
    mock().answer('integration_status', status({ browsers: [row('chrome', { registered: false, pointsToThisHost: false })] }));
    mock().fail('repair_integration', 'Not a directory');
    await show({ preferredBrowser: 'chrome' });
    await toPage(2);
    expect(check('host')).toBe('failed');
    expect(screen.getByRole('alert').querySelector('[data-hint="host"]')?.textContent)
      .toBe('Native messaging host registered for Chrome: Not a directory');
    mock().fail('repair_integration', null);
    fireEvent.click(button('Retry'));
    await settle();
    expect(screen.getByRole('alert').querySelector('[data-hint="host"]')?.textContent).toBe(
      "Native messaging host registered for Chrome: Vandu couldn't write the browser registration. Click Retry; if it keeps failing, reinstall Vandu.");
    mock().answer('integration_status', status({ browsers: [row('chrome')] }));
    await advance(1_500);
    expect(check('host')).toBe('ok');
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
