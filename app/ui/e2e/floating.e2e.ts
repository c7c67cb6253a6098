// The mini window and the drop zone on the mock, on Playwright's page clock.

import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import type { DownloadItem } from '../shell/records/generated';
import { mockCalls, openPage, type OpenOptions } from './support/open_page';
import { pagesAndBrowser } from './support/suite';
import { sampleItems } from './support/sample_items';

const suite = pagesAndBrowser();

const download = (n: number, status: DownloadItem['status'] = 'downloading'): DownloadItem => ({
  ...sampleItems(1)[0]!, id: `d${n}`, fileName: `file-${n}.iso`, size: 4_000_000_000, downloaded: 0, status, position: n, finishedAt: null,
});

const open = (path: string, shown: string, setup: OpenOptions['setup'] = {}) =>
  openPage(suite.browser, suite.origin, path, { shown, clock: true, setup, viewport: { width: 360, height: 420 } });

const steps = async (page: Page, ms: number) => {
  for (let n = 0; n < ms / 50; n++) await page.clock.runFor(50);
};
const argsOf = (page: Page, cmd: string) =>
  page.evaluate((c) => window.__vanduMock!.log.filter((l) => l.cmd === c).map((l) => l.args), cmd) as Promise<Record<string, unknown>[]>;

describe('mini window', () => {
  test('seven active downloads show six rows, a queued one counts, rows without speed show their status', async () => {
    const items = [...[1, 2, 3, 4, 5, 6].map((n) => download(n)), download(7, 'queued')];
    const page = await open('#mini', '[data-view="mini"]', { items });
    await steps(page, 600);
    await expect.poll(() => page.locator('.mini-row').count()).toBe(6);
    await expect.poll(() => page.locator('.mini-title').textContent()).toMatch(/7 in progress/);
    await expect.poll(async () => (await page.locator('.mini-title b').textContent()) !== '0 B/s').toBe(true);
    await page.locator('.mini-row').first().click();
    await expect.poll(() => mockCalls(page, 'show_main')).toBe(1);
    await page.close();
  });

  test('with no progress entries the title shows 0 B/s and a queued row its status label', async () => {
    const page = await open('#mini', '[data-view="mini"]', { items: [download(1, 'queued')] });
    await expect.poll(() => page.locator('.mini-title b').textContent()).toBe('0 B/s');
    expect(await page.locator('.mini-row__second').textContent()).toBe('Queued');
    await page.close();
  });

  test('adding a row grows the window upward with its bottom edge unchanged', async () => {
    const page = await open('#mini', '[data-view="mini"]', { items: [download(1)], window: { width: 360, height: 100, x: 40, y: 700 } });
    await steps(page, 300);
    await expect.poll(() => argsOf(page, 'plugin:window|set_size').then((a) => a.length)).toBe(1);
    const added: unknown = { type: 'itemsAdded', payload: [download(2)] };
    await page.evaluate((event) => window.__vanduMock!.emit(event), added);
    await steps(page, 300);
    await expect.poll(() => argsOf(page, 'plugin:window|set_size').then((a) => a.length)).toBe(2);
    await expect.poll(() => argsOf(page, 'plugin:window|set_position').then((a) => a.length)).toBe(2);
    const sizes = await argsOf(page, 'plugin:window|set_size');
    const places = await argsOf(page, 'plugin:window|set_position');
    expect(sizes[1]!.height as number).toBeGreaterThan(sizes[0]!.height as number);
    expect(sizes.map((s) => s.width)).toEqual([360, 360]);
    expect((places[0]!.y as number) + (sizes[0]!.height as number)).toBe(800);
    expect((places[1]!.y as number) + (sizes[1]!.height as number)).toBe(800);
    await page.close();
  });
});

// Drops a data transfer on the zone: text/plain, text/uri-list.
const drop = (page: Page, data: { text?: string; uriList?: string }) =>
  page.locator('.dropzone').evaluate((el, d) => {
    const transfer = new DataTransfer();
    if (d.text !== undefined) transfer.setData('text/plain', d.text);
    if (d.uriList !== undefined) transfer.setData('text/uri-list', d.uriList);
    el.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    el.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, data);

describe('drop zone', () => {
  const zone = () => open('#dropzone', '[data-view="dropzone"]');

  test('one magnet link opens the torrent window, two links the batch window with both', async () => {
    const page = await zone();
    const magnet = 'magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567';
    await drop(page, { text: `see ${magnet} here` });
    await expect.poll(() => argsOf(page, 'open_window').then((a) => a.map((x) => x.kind))).toEqual(['torrent']);
    await drop(page, { text: 'https://example.org/a.zip and https://example.org/b.zip' });
    await expect.poll(() => argsOf(page, 'batch_from_text')).toEqual([{ text: 'https://example.org/a.zip\nhttps://example.org/b.zip' }]);
    await page.close();
  });

  test('plain words show "Nothing to download"; comment lines of a link list are ignored', async () => {
    const page = await zone();
    await drop(page, { text: 'just some words' });
    await expect.poll(() => page.locator('.toast__title').allTextContents()).toContain('Nothing to download');
    await drop(page, { uriList: '# from the browser\nhttps://example.org/one.iso\n#https://example.org/two.iso', text: '' });
    await expect.poll(() => mockCalls(page, 'add_url')).toBe(1);
    expect(await mockCalls(page, 'batch_from_text')).toBe(0);
    await page.close();
  });

  test('the tooltip fits the 112 px window and goes away with a drop', async () => {
    const page = await openPage(suite.browser, suite.origin, '#dropzone', {
      shown: '[data-view="dropzone"]', clock: true, viewport: { width: 112, height: 112 },
    });
    await page.locator('.dropzone').hover({ force: true, position: { x: 56, y: 80 } });
    await page.clock.runFor(500);
    const tip = page.locator('[role="tooltip"]');
    await expect.poll(() => tip.count()).toBe(1);
    await page.clock.runFor(200);
    const box = (await tip.boundingBox())!;
    await page.screenshot({ path: 'e2e/screenshots/dropzone-tip.png' });
    expect(box.x).toBeGreaterThanOrEqual(0);
    expect(box.y).toBeGreaterThanOrEqual(0);
    expect(box.x + box.width).toBeLessThanOrEqual(112);
    expect(box.y + box.height).toBeLessThanOrEqual(112);
    // Its whole text shows, none of it clipped.
    expect(await tip.locator('.tooltip__text').evaluate((el) => el.scrollHeight - el.clientHeight)).toBeLessThanOrEqual(0);
    expect(await tip.evaluate((el) => el.scrollHeight - el.clientHeight)).toBeLessThanOrEqual(0);
    await page.screenshot({ path: 'e2e/screenshots/dropzone-tip.png' });
    await drop(page, { text: 'https://example.org/a.zip' });
    await expect.poll(() => tip.count()).toBe(0);
    await page.close();
  });

  test('the check shows 900 ms from the first drop, a drop meanwhile does not extend it; a double-click opens Vandu', async () => {
    const page = await zone();
    await drop(page, { text: 'https://example.org/a.zip' });
    await expect.poll(() => page.locator('.dropzone.is-dropped').count()).toBe(1);
    await page.clock.runFor(500);
    await drop(page, { text: 'https://example.org/b.zip' });
    await page.clock.runFor(450);
    await expect.poll(() => page.locator('.dropzone.is-dropped').count()).toBe(0);
    await page.locator('.dropzone').dblclick();
    await expect.poll(() => mockCalls(page, 'show_main')).toBe(1);
    await page.close();
  });
});
