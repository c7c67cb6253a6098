// The browser integration views in the built pages on the mock, on the page clock: the connect
// steps of the settings page (the picker without installed browsers, a Firefox-family browser,
// "Copy & open" with a browser that does not start), the rows and the repair, and the connect
// banner's outdated warning and invitation with their dismissals. Writes
// e2e/screenshots/browser-*.png (not committed).

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, test } from 'vitest';
import type { MockSetup } from '../shell/bridge/mock/mock_transport';
import { MOCK_EXTENSION_FOLDERS } from '../shell/bridge/mock/status_commands';
import { browserRow, integrationStatus } from '../shell/bridge/mock/integration_fixtures';
import type { IntegrationStatus } from '../shell/records/generated';
import { clockStart, openPage } from './support/open_page';
import { uiDir } from './support/page_server';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();
const shots = join(uiDir, 'e2e', 'screenshots');
beforeAll(() => mkdirSync(shots, { recursive: true }));

// The page clock's time once the page is open.
const pageNow = clockStart + 1000;

const row = browserRow;
const status = (given: Partial<IntegrationStatus> = {}) => integrationStatus(pageNow, given);

const outdated = (version: string) =>
  status({ lastSeen: pageNow - 5000, extensionConnected: true, extensionVersion: version, extensionInstallType: 'normal', extensionOutdated: true });

const open = (setup: MockSetup = {}, storage: Record<string, string> = {}) =>
  openPage(suite.browser, suite.origin, '#/', { shown: '.sidebar', clock: true, setup: { settings: { onboardingDone: true }, ...setup }, storage,
    viewport: { width: 1280, height: 860 } });

// The sheet focuses its first control on a timer: the page clock is stepped until it has.
async function settledSheet(page: Page) {
  await page.getByRole('dialog').waitFor();
  const focused = () => page.evaluate(() => document.querySelector('[role="dialog"]')?.contains(document.activeElement) ?? false);
  for (let step = 0; step < 200 && !(await focused()); step++) await page.clock.runFor(50);
  expect(await focused()).toBe(true);
  await page.locator('.sbody[data-section="browser"]').waitFor();
}

async function openSection(page: Page) {
  await page.evaluate(() => window.__vanduUiStore!.getState().openSheet({ kind: 'settings', section: 'browser' }));
  await settledSheet(page);
}

const steps = (page: Page) => page.locator('.bsteps');
const stepTitles = (page: Page) => page.locator('.bsteps__title').allTextContents();
const chips = (page: Page) => page.getByRole('radiogroup', { name: 'Your browser' }).getByRole('radio').allTextContents();
const banner = (page: Page) => page.locator('[data-region="connection-banner"]');
const answer = (page: Page, value: unknown) => page.evaluate((v) => window.__vanduMock!.answer('integration_status', v), value);

describe('connect steps', () => {
  test('with no browser installed the picker offers Chrome, Chromium, Firefox and Edge and the steps are Chrome\'s', async () => {
    const page = await open({ answer: { integration_status: status({ browsers: [row('chrome', { installed: false, registered: false, pointsToThisHost: false })] }) } });
    await openSection(page);
    await expect.poll(() => chips(page)).toEqual([' Chrome', ' Chromium', ' Firefox', ' Edge']);
    expect(await steps(page).getAttribute('data-browser')).toBe('chrome');
    expect(await stepTitles(page)).toEqual(['Open the extensions page', 'Turn on Developer mode',
      'Click “Load unpacked” and choose the Vandu folder', 'Pin Vandu next to the address bar']);
    expect(await page.locator('.bsteps__code').first().textContent()).toBe('chrome://extensions');
    await expect.poll(() => page.locator('.bsteps__path').first().textContent()).toBe(MOCK_EXTENSION_FOLDERS.chromium);
    // Edge's own switch place; choosing a chip saves the preference.
    await page.getByRole('radio', { name: 'Edge' }).click();
    await expect.poll(() => page.locator('.bsteps__body').nth(1).textContent()).toBe('The switch is in the left sidebar of the page.');
    expect(await page.locator('.bsteps__code').first().textContent()).toBe('edge://extensions');
    await expect.poll(() => page.evaluate(() => window.__vanduItemStore!.getState().settings?.preferredBrowser)).toBe('edge');
    await page.screenshot({ path: join(shots, 'browser-section.png') });
    await page.context().close();
  });

  test('a Firefox-family browser shows three steps, the firefox folder and the debugging address', async () => {
    const page = await open({ settings: { onboardingDone: true, preferredBrowser: 'zen' },
      answer: { integration_status: status({ browsers: [row('chrome'), row('zen')] }) } });
    await openSection(page);
    await expect.poll(() => steps(page).getAttribute('data-browser')).toBe('zen');
    expect(await stepTitles(page)).toEqual(['Open the add-ons debugging page', 'Click “Load Temporary Add-on…”', 'Pick manifest.json in the Vandu folder']);
    expect(await page.locator('.bsteps__body').nth(1).textContent()).toBe("It's in the “This Zen” section of that page.");
    expect(await page.locator('.bsteps__code').first().textContent()).toBe('about:debugging#/runtime/this-firefox');
    await expect.poll(() => page.locator('.bsteps__path').textContent()).toBe(MOCK_EXTENSION_FOLDERS.firefox);
    const asked = await page.evaluate(() => window.__vanduMock!.log.filter((c) => c.cmd === 'extension_folder').map((c) => c.args));
    expect(asked).toContainEqual({ firefox: true });
    await page.context().close();
  });

  test('"Copy & open" with a browser that does not start copies the address and says how to open it', async () => {
    const page = await open({ fail: { open_browser: 'Chrome is not installed' }, answer: { integration_status: status({ browsers: [row('chrome')] }) } });
    await openSection(page);
    await page.getByRole('button', { name: 'Copy & open Chrome' }).click();
    const shown = page.locator('.toast--success');
    await shown.waitFor();
    expect(await shown.textContent()).toContain('Address copied');
    expect(await shown.textContent()).toContain('Open Chrome, then click the address bar, press Ctrl V and Enter.');
    expect(await page.evaluate(() => window.__vanduMock!.log.filter((c) => c.cmd === 'clipboard_write').map((c) => c.args)))
      .toEqual([{ text: 'chrome://extensions' }]);
    await page.context().close();
  });
});

describe('browsers and repair', () => {
  test('a row registered for another copy needs a repair; the repair\'s status turns it ready', async () => {
    const elsewhere = status({ lastSeen: pageNow - 1000, extensionConnected: true, browsers: [
      row('chrome', { pointsToThisHost: false }), row('firefox', { installed: false, registered: false, pointsToThisHost: false }),
      row('chromium', { supported: false, note: 'Snap package', registered: false, pointsToThisHost: false }),
    ] });
    const page = await open({ answer: { integration_status: elsewhere, repair_integration: { ...elsewhere, browsers: [row('chrome')] } } });
    await openSection(page);
    const chrome = page.locator('[data-browser-row="chrome"]');
    await expect.poll(() => chrome.locator('.brow__line').textContent()).toBe('Registered for another Vandu copy');
    expect(await chrome.locator('.sbadge').textContent()).toContain('Needs repair');
    expect(await page.locator('[data-browser-row="firefox"] .brow__line').textContent()).toBe('Not installed');
    expect(await page.locator('[data-browser-row="chromium"] .brow__line').textContent())
      .toBe("The Snap version can't reach Vandu. Install the browser's .deb or .rpm package.");
    expect(await page.locator('[data-browser-row="chromium"] .sbadge').textContent()).toBe('Not supported');
    await page.getByRole('button', { name: 'Repair' }).click();
    await expect.poll(() => chrome.locator('.sbadge').textContent()).toContain('Ready');
    expect(await chrome.locator('.brow__line').textContent()).toBe('Native messaging host registered');
    await expect.poll(() => page.locator('.toast--success').textContent()).toContain('Browser integration repaired');
    expect(await page.getByRole('button', { name: 'Repair' }).count()).toBe(0);
    await page.context().close();
  });

  test('an outdated extension added by hand is told to reload or load again, not sent to a store', async () => {
    const page = await open({ answer: { integration_status: { ...outdated('1.0.4'), extensionInstallType: 'development' } } });
    await openSection(page);
    await expect.poll(() => page.locator('.ibanner__title').textContent()).toBe('Extension update available (1.0.4 → 1.0.9)');
    expect(await page.locator('.ibanner__line').textContent()).toBe(
      "This one was added by hand and doesn't update by itself: reload it on the extensions page, or remove it and load it again from the folder below.");
    expect(await page.locator('.ibanner').getAttribute('data-integration')).toBe('warn');
    expect(await page.getByRole('button', { name: 'Repair' }).count()).toBe(1);
    await page.context().close();
  });

  test('a failed repair keeps the rows and says why', async () => {
    const page = await open({ fail: { repair_integration: 'Native host not found at /x' },
      answer: { integration_status: status({ browsers: [row('chrome', { registered: false, pointsToThisHost: false })] }) } });
    await openSection(page);
    await page.getByRole('button', { name: 'Repair' }).click();
    const error = page.locator('.toast--error');
    await error.waitFor();
    expect(await error.textContent()).toContain('Could not repair the integration');
    expect(await error.textContent()).toContain('Native host not found at /x');
    expect(await page.locator('[data-browser-row="chrome"] .brow__line').textContent()).toBe('Not registered');
    await page.context().close();
  });
});

describe('connect banner', () => {
  test('the outdated warning hidden for 1.0.4>1.0.9 stays hidden until the extension reports 1.0.5', async () => {
    const page = await open({ answer: { integration_status: outdated('1.0.4') } }, { 'vandu.extensionOutdatedDismissed': '1.0.4>1.0.9' });
    await page.clock.runFor(15_000);
    expect(await banner(page).isHidden()).toBe(true);
    await answer(page, outdated('1.0.5'));
    await page.clock.runFor(15_000);
    await expect.poll(() => banner(page).getAttribute('data-banner')).toBe('outdated');
    expect(await banner(page).textContent()).toContain('(1.0.5, Vandu is 1.0.9).');
    expect(await banner(page).textContent()).toContain('Reload it: on chrome://extensions or edge://extensions click ↻ next to Vandu');
    await page.clock.runFor(300);
    await page.screenshot({ path: join(shots, 'browser-banner-outdated.png') });
    // Hidden again, for the new pair only.
    await page.getByRole('button', { name: 'Hide this reminder' }).click();
    await expect.poll(() => banner(page).isHidden()).toBe(true);
    await expect.poll(() => page.evaluate(() => localStorage.getItem('vandu.extensionOutdatedDismissed'))).toBe('1.0.5>1.0.9');
    await page.context().close();
  });

  test('before the first-run guide is done the invitation waits but an outdated warning shows', async () => {
    const page = await open({ settings: { onboardingDone: false }, answer: { integration_status: status() } });
    await page.clock.runFor(1000);
    expect(await banner(page).isHidden()).toBe(true);
    await answer(page, { ...outdated('1.0.4'), extensionInstallType: 'development' });
    await page.clock.runFor(15_000);
    await expect.poll(() => banner(page).getAttribute('data-banner')).toBe('outdated');
    expect(await banner(page).textContent()).toContain("Yours (1.0.4) was added by hand and doesn't update by itself: reload it on the extensions page.");
    await page.context().close();
  });

  test('the invitation opens the browser section, and once the extension was heard from it never returns', async () => {
    const page = await open({ answer: { integration_status: status() } });
    await expect.poll(() => banner(page).getAttribute('data-banner')).toBe('inviting');
    expect(await banner(page).textContent()).toContain('Catch downloads straight from your browser.');
    await page.screenshot({ path: join(shots, 'browser-banner-inviting.png') });
    await answer(page, status({ lastSeen: pageNow - 3 * 86_400_000 }));
    await page.clock.runFor(15_000);
    await expect.poll(() => banner(page).isHidden()).toBe(true);
    await answer(page, status({ lastSeen: pageNow - 9 * 86_400_000, extensionConnected: false }));
    await page.clock.runFor(15_000);
    expect(await banner(page).isHidden()).toBe(true);
    await page.context().close();
  });

  test('"Connect browser" opens the settings at the browser section; hiding the invitation is for good', async () => {
    const page = await open({ answer: { integration_status: status() } });
    await expect.poll(() => banner(page).getAttribute('data-banner')).toBe('inviting');
    await page.getByRole('button', { name: 'Connect browser' }).click();
    await settledSheet(page);
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: 'Hide this reminder' }).click();
    await expect.poll(() => banner(page).isHidden()).toBe(true);
    await expect.poll(() => page.evaluate(() => localStorage.getItem('vandu.connectBanner.dismissed'))).toBe('1');
    await page.reload();
    for (let step = 0; step < 600 && !(await page.locator('.sidebar').isVisible()); step++) await page.clock.runFor(50);
    await page.clock.runFor(15_000);
    expect(await banner(page).isHidden()).toBe(true);
    await page.context().close();
  });
});
