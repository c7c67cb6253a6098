// Toasts in the built pages on the mock, on Playwright's page clock.

import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { afterGuide } from './support/open_page';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();

const start = Date.parse('2026-03-01T10:00:00Z');

// The main window, once the selector shows, on a page clock that moves only when the test says
// so. React reveals a loaded view on a timer, so the clock is stepped until the selector shows.
async function mainWindow(shown = '[data-view="main"]', setup?: object): Promise<Page> {
  const page = await suite.browser.newPage();
  await page.clock.install({ time: start });
  await page.clock.pauseAt(start + 1000);
  const given: unknown = afterGuide(setup as never);
  await page.addInitScript((s) => (window.__vanduMockSetup = s as never), given);
  await page.goto(`${suite.origin}/index.html#/`);
  for (let step = 0; step < 600 && !(await page.locator(shown).isVisible()); step++) await page.clock.runFor(50);
  await page.locator(shown).waitFor();
  return page;
}

const emit = (page: Page, event: object) => page.evaluate((e) => window.__vanduMock!.emit(e), event);
const toastTitles = (page: Page) => page.locator('.toast__title').allTextContents();

describe('toasts', () => {
  test('a fifth toast removes the oldest', async () => {
    const page = await mainWindow();
    for (const n of [1, 2, 3, 4, 5]) await emit(page, { type: 'notify', payload: { title: `Notice ${n}`, body: 'b' } });
    await expect.poll(() => toastTitles(page)).toEqual(['Notice 2', 'Notice 3', 'Notice 4', 'Notice 5']);
    expect(await page.locator('.toast[role="status"]').count()).toBe(4);
    await page.close();
  });

  test('an error toast stays 8 s and an info toast 4.5 s', async () => {
    const page = await mainWindow();
    await emit(page, { type: 'failed', payload: { id: 'x', fileName: 'movie.mkv', error: 'HTTP 500' } });
    await emit(page, { type: 'notify', payload: { title: 'Heads up', body: 'b' } });
    await expect.poll(() => toastTitles(page)).toEqual(['Download failed', 'Heads up']);
    expect(await page.locator('.toast[role="alert"] .toast__body').textContent()).toBe('movie.mkv — HTTP 500');
    await page.clock.runFor(4499);
    expect(await toastTitles(page)).toEqual(['Download failed', 'Heads up']);
    await page.clock.runFor(1);
    await expect.poll(() => toastTitles(page)).toEqual(['Download failed']);
    await page.clock.runFor(7999 - 4500);
    expect(await toastTitles(page)).toEqual(['Download failed']);
    await page.clock.runFor(1);
    await expect.poll(() => toastTitles(page)).toEqual([]);
    await page.close();
  });

  test('copied links offer Download, which sends them as one batch; an empty list shows nothing', async () => {
    const page = await mainWindow();
    await emit(page, { type: 'clipboardUrls', payload: [] });
    await emit(page, { type: 'clipboardUrls', payload: ['https://a.example/1.zip', 'https://a.example/2.zip'] });
    await expect.poll(() => toastTitles(page)).toEqual(['2 links copied']);
    expect(await page.locator('.toast__body').textContent()).toBe('https://a.example/1.zip');
    await page.locator('.toast').getByRole('button', { name: 'Download', exact: true }).click();
    await expect.poll(() => page.evaluate(() => window.__vanduMock!.log.filter((c) => c.cmd === 'batch_from_text')))
      .toEqual([{ cmd: 'batch_from_text', args: { text: 'https://a.example/1.zip\nhttps://a.example/2.zip' } }]);
    await page.close();
  });

  test('a failed bootstrap shows "Vandu could not start" and no view', async () => {
    const page = await mainWindow('.toast[role="alert"]', { fail: { bootstrap: 'the database is locked' } });
    expect(await toastTitles(page)).toEqual(['Vandu could not start']);
    expect(await page.locator('.toast__body').textContent()).toBe('the database is locked');
    expect(await page.locator('[data-view]').count()).toBe(0);
    await page.close();
  });
});
