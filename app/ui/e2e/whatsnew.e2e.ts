// The what's-new greeting in the built pages on the mock: after an update (1.0.8 seen, 1.0.9
// running, onboarding done) the main window opens the sheet once, records the version at once,
// and drops the browser card when the extension connects; the About page opens it again. Writes
// e2e/screenshots/whatsnew.png (not committed).

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { beforeAll, expect, test } from 'vitest';
import { openPage } from './support/open_page';
import { uiDir } from './support/page_server';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();
const shots = join(uiDir, 'e2e', 'screenshots');
beforeAll(() => mkdirSync(shots, { recursive: true }));

test('after an update the sheet greets once, records the version and follows the browser connection', async () => {
  const page = await openPage(suite.browser, suite.origin, '#/', {
    shown: '.sidebar', viewport: { width: 1280, height: 820 },
    setup: { settings: { onboardingDone: true, lastSeenVersion: '1.0.8' } },
  });
  const sheet = page.getByRole('dialog', { name: "What's new" });
  await sheet.waitFor();
  expect(await sheet.getByRole('heading', { name: 'Vandu 1.0.9 is here' }).count()).toBe(1);
  expect(await sheet.locator('.whatsnew__item-t1').allTextContents()).toEqual([
    'Many connections per download', 'Works with your browser', 'Pause and resume', 'Queues and a scheduler',
  ]);
  await expect.poll(() => page.evaluate(() => window.__vanduMock!.log.filter((c) => c.cmd === 'update_settings').map((c) => c.args)))
    .toEqual([{ patch: { lastSeenVersion: '1.0.9' } }]);
  await expect.poll(() => page.evaluate(() => window.__vanduItemStore!.getState().settings?.lastSeenVersion)).toBe('1.0.9');
  await sheet.locator('.whatsnew__store').waitFor();
  await sheet.locator('.whatsnew__store').getByText('Open the extensions page').waitFor();
  await page.screenshot({ path: join(shots, 'whatsnew.png') });

  // The card polls the status while the sheet is open and goes once the extension is connected.
  await page.evaluate(async () => {
    const status = (await window.__vanduInvoke!('integration_status')) as Record<string, unknown>;
    window.__vanduMock!.answer('integration_status', { ...status, extensionConnected: true });
  });
  await expect.poll(() => sheet.locator('.whatsnew__store').count()).toBe(0);

  await page.keyboard.press('Escape');
  await sheet.waitFor({ state: 'detached' });
  const polls = await page.evaluate(() => window.__vanduMock!.calls('integration_status'));
  // Closed, it stays closed and no longer polls (the sidebar's own poll is a minute apart).
  expect(await page.evaluate(() => window.__vanduUiStore!.getState().sheet)).toBeNull();
  expect(await page.evaluate(() => window.__vanduMock!.log.filter((c) => c.cmd === 'update_settings').length)).toBe(1);
  expect(polls).toBeGreaterThanOrEqual(2);
  await page.context().close();
});

test('a first start records the version and shows nothing', async () => {
  // A first start is one whose first-run guide has not finished.
  const page = await openPage(suite.browser, suite.origin, '#/', {
    shown: '.sidebar', viewport: { width: 1280, height: 820 }, setup: { settings: { onboardingDone: false, lastSeenVersion: '' } },
  });
  await expect.poll(() => page.evaluate(() => window.__vanduItemStore!.getState().settings?.lastSeenVersion)).toBe('1.0.9');
  expect(await page.evaluate(() => window.__vanduUiStore!.getState().sheet)).toBeNull();
  await page.context().close();
});

test('"What\'s new" on the About page opens the sheet again', async () => {
  const page = await openPage(suite.browser, suite.origin, '#/', { shown: '.sidebar', viewport: { width: 1280, height: 820 } });
  await page.evaluate(() => window.__vanduUiStore!.getState().openSheet({ kind: 'settings', section: 'about' }));
  await page.getByRole('button', { name: "What's new" }).click();
  await page.getByRole('dialog', { name: "What's new" }).getByRole('heading', { name: 'Vandu 1.0.9 is here' }).waitFor();
  await page.context().close();
});
