// The completion window on the mock: the summary line, the actions that close it and the one that
// does not, "Don’t show again" written only on closing, and a failed open that still closes.
// Screenshot: e2e/screenshots/complete-window.png (not committed).

import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import type { DownloadItem } from '../shell/records/generated';
import { mockCalls, openPage, type OpenOptions } from './support/open_page';
import { sampleItems } from './support/sample_items';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();
const MIB = 1024 * 1024;

const finished = (change: Partial<DownloadItem> = {}): DownloadItem => ({
  ...sampleItems(1)[0]!, id: 'c1', fileName: 'debian-12.8.0-amd64-netinst.iso', saveDir: '/home/user/Downloads', size: 100 * MIB,
  downloaded: 100 * MIB, status: 'completed', lastTryAt: 1_000_000, finishedAt: 1_010_000, ...change,
});

const open = (item: DownloadItem, setup: OpenOptions['setup'] = {}) =>
  openPage(suite.browser, suite.origin, `#complete/${item.id}`, {
    shown: '[data-view="complete"]', viewport: { width: 500, height: 300 }, setup: { items: [item], ...setup },
  });

const callsOf = (page: Page, cmd: string) =>
  page.evaluate((c) => window.__vanduMock!.log.filter((call) => call.cmd === c).map((call) => call.args), cmd);
const closes = (page: Page) => mockCalls(page, 'plugin:window|close');

describe('the completion window', () => {
  test.each([
    ['100 MiB over 10 s shows the time and the average', finished(), '100 MB · finished in 10s · average 10.0 MB/s'],
    ['a start equal to the finish shows the size alone', finished({ lastTryAt: 1_010_000 }), '100 MB'],
  ])('%s', async (_, item, line) => {
    const page = await open(item);
    expect(await page.locator('.complete__summary').textContent()).toBe(line);
    expect(await page.locator('.complete__path-text').textContent()).toBe('/home/user/Downloads/debian-12.8.0-amd64-netinst.iso');
    // Linux: neither the check mark nor the path row is draggable.
    expect(await page.locator('[draggable="true"]').count()).toBe(0);
    await expect.poll(() => page.evaluate(() => document.activeElement?.textContent?.trim())).toBe('Open');
    if (item.lastTryAt !== item.finishedAt) await page.screenshot({ path: 'e2e/screenshots/complete-window.png' });
    await page.close();
  });

  test('with "Don’t show again" ticked, "Copy path" stays and writes nothing; Escape then writes the setting and closes', async () => {
    const page = await open(finished());
    await page.getByLabel('Don’t show again').check();
    await page.getByRole('button', { name: 'Copy path' }).click();
    await expect.poll(() => page.locator('.toast').allTextContents()).toContainEqual(expect.stringContaining('Path copied'));
    expect(await callsOf(page, 'clipboard_write')).toEqual([{ text: '/home/user/Downloads/debian-12.8.0-amd64-netinst.iso' }]);
    expect([await mockCalls(page, 'update_settings'), await closes(page)]).toEqual([0, 0]);
    await page.keyboard.press('Escape');
    await expect.poll(() => closes(page)).toBe(1);
    await expect.poll(() => callsOf(page, 'update_settings')).toEqual([{ patch: { general: { showCompletionDialog: false } } }]);
    await page.close();
  });

  test('unticking the box again before "Open folder" writes nothing', async () => {
    const page = await open(finished());
    await page.getByLabel('Don’t show again').check();
    await page.getByLabel('Don’t show again').uncheck();
    await page.getByRole('button', { name: 'Open folder' }).click();
    await expect.poll(() => closes(page)).toBe(1);
    await expect.poll(() => callsOf(page, 'reveal_item')).toEqual([{ id: 'c1' }]);
    expect(await mockCalls(page, 'update_settings')).toBe(0);
    await page.close();
  });

  test('a failed "Open" shows "Could not open the file" and still closes', async () => {
    const page = await open(finished(), { fail: { open_item: 'no application opens .iso files' } });
    await page.getByRole('button', { name: 'Open', exact: true }).click();
    await expect.poll(() => closes(page)).toBe(1);
    await expect.poll(() => page.locator('.toast--error').textContent()).toContain('Could not open the file');
    await expect.poll(() => page.locator('.toast--error').textContent()).toContain('no application opens .iso files');
    await page.close();
  });
});
