// The first-run guide in the built main window on the mock, on the page clock: it opens while
// `onboardingDone` is false, walks to the browser page (Chromium offered without Chrome or Edge),
// where "Skip" goes on to the folder and theme and the guide is finished; it stays closed
// once the settings say it is done. Writes e2e/screenshots/guide-*.png (not committed).

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, test } from 'vitest';
import { browserRow, integrationStatus } from '../shell/bridge/mock/integration_fixtures';
import type { MockSetup } from '../shell/bridge/mock/mock_transport';
import { openPage } from './support/open_page';
import { uiDir } from './support/page_server';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();
const shots = join(uiDir, 'e2e', 'screenshots');
beforeAll(() => mkdirSync(shots, { recursive: true }));

const open = (setup: MockSetup) =>
  openPage(suite.browser, suite.origin, '#/', { shown: '.sidebar', clock: true, setup, viewport: { width: 1180, height: 760 } });

// The sheet focuses its first control on a timer, and the pages slide in: the clock is stepped.
async function settle(page: Page) {
  const focused = () => page.evaluate(() => document.querySelector('[role="dialog"]')?.contains(document.activeElement) ?? false);
  for (let step = 0; step < 200 && !(await focused()); step++) await page.clock.runFor(50);
  await page.clock.runFor(800);
}

describe('the first-run guide', () => {
  test('opens while the guide is not done; without Chrome or Edge the Chromium found is offered, and Skip on the browser page goes on to the folder and theme', async () => {
    const page = await open({ settings: { onboardingDone: false } });
    const guide = page.getByRole('dialog', { name: 'Welcome to Vandu' });
    await guide.waitFor();
    await settle(page);
    expect(await guide.textContent()).toContain('Built on open-source software, including Nuvex Download Manager.');
    await expect.poll(() => page.evaluate(() => document.activeElement?.textContent)).toBe('Get started');
    await page.screenshot({ path: join(shots, 'guide-welcome.png') });
    // The back end finds Debian's Chromium by its program; Chrome and Edge are not there.
    const rows = (['chrome', 'edge', 'chromium'] as const).map((id) => browserRow(id, { installed: id === 'chromium', registered: false, pointsToThisHost: false }));
    const given: unknown = integrationStatus(Date.now(), { browsers: rows });
    await page.evaluate((answer) => window.__vanduMock!.answer('integration_status', answer), given);
    await page.keyboard.press('Enter');
    await page.getByText("Let's connect your browser.").waitFor();
    await page.clock.runFor(2000);
    await expect.poll(() => guide.getByRole('radio').allTextContents()).toEqual(['Google ChromeNot detected', 'Microsoft EdgeNot detected']);
    const chromium = guide.locator('.guide__others').getByRole('button', { name: 'Chromium' });
    await chromium.waitFor();
    await page.screenshot({ path: join(shots, 'guide-browser.png') });
    await page.getByRole('button', { name: 'Skip' }).click();
    await guide.getByText('Make it yours').waitFor();
    expect(await page.evaluate(() => window.__vanduItemStore!.getState().settings?.onboardingDone)).toBe(false);
    await page.getByRole('button', { name: 'Continue', exact: true }).click();
    await page.getByRole('button', { name: 'Continue to Vandu' }).click();
    await expect.poll(() => guide.count()).toBe(0);
    await expect.poll(() => page.evaluate(() => window.__vanduItemStore!.getState().settings?.onboardingDone)).toBe(true);
    await page.context().close();
  });

  test('stays closed once the settings say it is done', async () => {
    const page = await open({});
    await page.clock.runFor(2000);
    expect(await page.getByRole('dialog').count()).toBe(0);
    await page.context().close();
  });
});
