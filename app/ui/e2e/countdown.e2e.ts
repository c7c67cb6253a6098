// The post-queue countdown in the built pages on the mock, on the page clock: the count from the
// event's seconds to 0 and the banner's end 1.5 s later, a replacing event, the texts of unknown
// actions, Enter or Space on the focused "Cancel" and a refused cancel. Writes
// e2e/screenshots/countdown.png (not committed).

import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import type { MockSetup } from '../shell/bridge/mock/mock_transport';
import { mockCalls, openPage } from './support/open_page';
import { uiDir } from './support/page_server';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();

const open = (setup: MockSetup = {}) =>
  openPage(suite.browser, suite.origin, '#/', { shown: '.sidebar', clock: true, setup, viewport: { width: 1100, height: 700 } });

const pending = (page: Page, type: string, seconds: number) =>
  page.evaluate(([t, s]) => window.__vanduMock!.emit({ type: 'postActionPending', payload: { action: { type: t }, seconds: s } }), [type, seconds] as const);
const banner = (page: Page) => page.getByRole('alertdialog');
const title = (page: Page) => page.locator('.countdown__title').textContent();
const gone = async (page: Page) => (await page.locator('.countdown').count()) === 0;

describe('the countdown banner', () => {
  test('30 s show 30 at once, count down to 0 at the deadline and go 1.5 s after it', async () => {
    const page = await open();
    await pending(page, 'sleep', 30);
    await banner(page).waitFor();
    expect(await title(page)).toBe('The computer will sleep in 30 s');
    expect(await page.locator('.countdown__note').textContent()).toBe('All queued downloads have finished.');
    expect(await page.locator('.countdown__icon .icon').getAttribute('data-icon')).toBe('sleep');
    await page.clock.runFor(250);
    expect(await title(page)).toBe('The computer will sleep in 30 s');
    // Centred, 66 px below the top (its slide moves it only up and down), at least 420 px wide.
    expect(await page.locator('.countdown-place').evaluate((el) => getComputedStyle(el).top)).toBe('66px');
    const box = (await page.locator('.countdown').boundingBox())!;
    expect(box.width).toBeGreaterThanOrEqual(420);
    expect(Math.abs(box.x + box.width / 2 - 550)).toBeLessThan(1);
    await page.screenshot({ path: join(uiDir, 'e2e', 'screenshots', 'countdown.png') });
    await page.clock.runFor(1_000);
    await expect.poll(() => title(page)).toBe('The computer will sleep in 29 s');
    await page.clock.runFor(28_750);
    await expect.poll(() => title(page)).toBe('The computer will sleep in 0 s');
    await page.clock.runFor(1_250);
    expect(await banner(page).count()).toBe(1);
    await page.clock.runFor(500);
    expect(await page.evaluate(() => window.__vanduItemStore!.getState().postAction)).toBeNull();
    for (let step = 0; step < 40 && !(await gone(page)); step++) await page.clock.runFor(50);
    expect(await gone(page)).toBe(true);
    await page.context().close();
  });

  test('0 s show 0 and go about 1.5 s later', async () => {
    const page = await open();
    await pending(page, 'lock', 0);
    await banner(page).waitFor();
    expect(await title(page)).toBe('The screen will lock in 0 s');
    await page.clock.runFor(1_250);
    expect(await banner(page).count()).toBe(1);
    await page.clock.runFor(500);
    expect(await page.evaluate(() => window.__vanduItemStore!.getState().postAction)).toBeNull();
    await page.context().close();
  });

  test('a second event replaces the text, the action and the deadline', async () => {
    const page = await open();
    await pending(page, 'sleep', 30);
    await banner(page).waitFor();
    await page.clock.runFor(5_000);
    await pending(page, 'shutdown', 10);
    await expect.poll(() => title(page)).toBe('The computer will shut down in 10 s');
    expect(await page.locator('.countdown__icon .icon').getAttribute('data-icon')).toBe('power');
    expect(await page.locator('.countdown').count()).toBe(1);
    await page.clock.runFor(11_750);
    expect(await page.evaluate(() => window.__vanduItemStore!.getState().postAction)).toBeNull();
    await page.context().close();
  });

  test.each(['none', 'reboot'])('"%s" reads "Queue finished in {secs} s" with the information icon', async (type) => {
    const page = await open();
    await pending(page, type, 5);
    await banner(page).waitFor();
    expect(await title(page)).toBe('Queue finished in 5 s');
    expect(await page.locator('.countdown__icon .icon').getAttribute('data-icon')).toBe('info');
    await page.context().close();
  });

  test.each(['Enter', 'Space'])('%s right after the banner shows sends cancel_post_action and removes it at once', async (key) => {
    const page = await open();
    await pending(page, 'hibernate', 30);
    await banner(page).waitFor();
    await page.keyboard.press(key);
    expect(await banner(page).count()).toBe(0);
    expect(await page.evaluate(() => window.__vanduItemStore!.getState().postAction)).toBeNull();
    await expect.poll(() => mockCalls(page, 'cancel_post_action')).toBe(1);
    await page.context().close();
  });

  test('a refused cancel shows "Could not cancel" with the reason; the banner is gone already', async () => {
    const page = await open({ fail: { cancel_post_action: 'the finish task ended' } });
    await pending(page, 'shutdown', 30);
    await banner(page).getByRole('button', { name: 'Cancel' }).click();
    const toast = page.locator('.toast', { hasText: 'Could not cancel' });
    await toast.waitFor();
    expect(await toast.textContent()).toContain('the finish task ended');
    expect(await banner(page).count()).toBe(0);
    await page.context().close();
  });
});
