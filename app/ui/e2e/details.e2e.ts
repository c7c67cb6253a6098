// The details and progress windows and the details pane on the mock: the lanes, maps and polling
// on the page clock, the speed limit, cancelling, the resumability badge and the pane's height.
// Screenshots: e2e/screenshots/details-window.png, details-pane.png, details-pane-info.png,
// details-pane-speed.png (not committed).

import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import type { ConnectionRow, DownloadItem, ItemDetails } from '../shell/records/generated';
import { clockStart, mockCalls, openPage, type OpenOptions } from './support/open_page';
import { sampleItems } from './support/sample_items';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();
const MIB = 1024 * 1024;

const item = (change: Partial<DownloadItem> = {}): DownloadItem => ({
  ...sampleItems(1)[0]!, id: 'd1', fileName: 'debian-12.8.0-amd64-DVD-1.iso', size: 64 * MIB, downloaded: 24 * MIB,
  status: 'paused', finishedAt: null, resumable: true, connections: 16, ...change,
});

// Sixteen running segments of 4 MiB each, at different shares and speeds.
const segments = (count = 16, state: ConnectionRow['state'] = 'active'): ConnectionRow[] =>
  Array.from({ length: count }, (_, i) => ({
    start: i * 4 * MIB, pos: i * 4 * MIB + ((i % 5) + 1) * 0.6 * MIB, end: (i + 1) * 4 * MIB, speed: 150_000 + i * 9_000, state,
  }));

const details = (of: DownloadItem, change: Partial<ItemDetails> = {}): ItemDetails => ({
  item: of, segments: segments(), progress: null,
  speedHistory: Array.from({ length: 80 }, (_, i) => 1.5 * MIB + Math.sin(i / 5) * 0.6 * MIB), torrent: null, ...change,
});

async function openWindow(of: DownloadItem, answer: ItemDetails | null, extra: Partial<OpenOptions> = {}, route = 'details'): Promise<Page> {
  return openPage(suite.browser, suite.origin, `#${route}/${of.id}`, {
    shown: '.details-window', clock: true, viewport: { width: 760, height: 600 }, ...extra,
    setup: { items: [of], answer: answer ? { item_details: answer } : {}, ...extra.setup },
  });
}

const settle = async (page: Page, ms: number) => {
  for (let n = 0; n < ms / 100; n++) await page.clock.runFor(100);
};
const callsOf = (page: Page, cmd: string) =>
  page.evaluate((c) => window.__vanduMock!.log.filter((call) => call.cmd === c).map((call) => call.args), cmd);
const lanes = (page: Page) => page.locator('.details-lower .lane');

describe('the details window', () => {
  test('sixteen active segments show twelve lanes and "+ 4 more connections", with the map and the chart', async () => {
    const of = item({ status: 'downloading', size: 4000 * MIB });
    const page = await openWindow(of, details({ ...of, size: 64 * MIB }));
    await settle(page, 600);
    await expect.poll(() => lanes(page).count()).toBe(12);
    expect(await page.locator('.lanes__more').textContent()).toBe('+ 4 more connections');
    expect(await lanes(page).first().locator('.lane__number').textContent()).toBe('01');
    expect(await page.getByRole('img', { name: '16 segments' }).count()).toBe(1);
    expect(await page.locator('.speed-chart svg').getAttribute('data-samples')).toBe('60');
    expect(await page.locator('.details-meter .figure').filter({ hasText: 'Connections' }).locator('.figure__value').textContent())
      .toBe('16 / 16');
    await page.screenshot({ path: 'e2e/screenshots/details-window.png' });
    await page.close();
  });

  test('a stream download reads "Segment {number}" without speeds; a torrent without pieces shows "—"', async () => {
    const stream = item({ id: 'h1', kind: 'hls', fileName: 'lecture.mp4', size: null });
    const media: ConnectionRow[] = [
      { start: 0, pos: 1, end: 1, speed: 0, state: 'done' }, { start: 1, pos: 1, end: 2, speed: 5000, state: 'active' },
      { start: 2, pos: 2, end: 3, speed: 4000, state: 'active' },
    ];
    const page = await openWindow(stream, details(stream, { segments: media }));
    await settle(page, 600);
    await expect.poll(() => lanes(page).locator('.lane__range').allTextContents()).toEqual(['Segment 2', 'Segment 3']);
    expect(await lanes(page).locator('.lane__speed').count()).toBe(0);
    await page.close();

    const torrent = item({ id: 't1', kind: 'torrent', fileName: 'ubuntu.iso' });
    const second = await openWindow(torrent, details(torrent, { segments: [], torrent: { pieces: null, peers: [] } }));
    await settle(second, 600);
    await expect.poll(() => second.locator('.details-map-row__count').textContent()).toBe('—');
    expect(await second.getByRole('img', { name: '—', exact: true }).count()).toBe(1);
    expect(await second.locator('.details-lower').getByText('No peers connected yet.').count()).toBe(1);
    await second.close();
  });

  test('a hidden page polls every 2 s, and every 500 ms again once visible', async () => {
    const of = item();
    const page = await openWindow(of, details(of));
    const polls = () => mockCalls(page, 'item_details');
    const setHidden = (hidden: boolean) => page.evaluate((h) => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    // The wait under way when the page hid ends within 500 ms; every later one is 2 s.
    await settle(page, 600);
    let before = await polls();
    await settle(page, 6000);
    expect(await polls()).toBe(before + 3);
    await setHidden(false);
    // The wait under way when it showed again ends within 2 s; then the 500 ms ones.
    before = await polls();
    for (let step = 0; step < 30 && (await polls()) === before; step++) await page.clock.runFor(100);
    before = await polls();
    await settle(page, 2000);
    expect(await polls()).toBe(before + 4);
    await page.close();
  });

  test('the footer names the global limit only while the item has none and the limiter is on', async () => {
    const of = item();
    const on = await openWindow(of, details(of), { setup: { settings: { downloads: { speedLimiterEnabled: true, speedLimit: 5 * MIB } } } });
    await expect.poll(() => on.locator('.limit-row__hint').textContent()).toBe('(global 5.0 MB/s applies)');
    expect(await on.locator('.limit-row').getAttribute('data-tip')).toBe('Also shares the global 5.0 MB/s limit (Settings → Speed & queues)');
    await on.close();
    const off = await openWindow(of, details(of), { setup: { settings: { downloads: { speedLimiterEnabled: false } } } });
    await off.locator('.limit-row').waitFor();
    expect(await off.locator('.limit-row__hint').count()).toBe(0);
    expect(await off.locator('.limit-row').getAttribute('data-tip')).toBeNull();
    await off.close();
  });

  test('"Limit speed" on from 0 sends 2 MiB/s, off sends 0, on again 2 MiB/s; a typed limit is sent on Enter', async () => {
    const of = item({ speedLimit: 0 });
    const page = await openWindow(of, details(of));
    const toggle = page.getByRole('switch', { name: 'Limit speed' });
    await toggle.check({ force: true });
    await expect.poll(() => page.getByLabel('Speed limit').inputValue()).toBe('2.0 MB/s');
    await toggle.uncheck({ force: true });
    await expect.poll(() => page.getByLabel('Speed limit').count()).toBe(0);
    await toggle.check({ force: true });
    await page.getByLabel('Speed limit').fill('512k');
    await page.getByLabel('Speed limit').press('Enter');
    await expect.poll(async () => (await callsOf(page, 'update_item')).length).toBe(4);
    expect((await callsOf(page, 'update_item')).map((a) => (a as { patch: { speedLimit: number } }).patch.speedLimit))
      .toEqual([2097152, 0, 2097152, 524288]);
    await page.close();
  });

  test('"Cancel" alone deletes nothing; "Delete partial file" then deletes the file and closes', async () => {
    const of = item();
    const page = await openWindow(of, details(of));
    await page.getByRole('button', { name: 'Cancel' }).click();
    await page.getByRole('button', { name: 'Delete partial file' }).waitFor();
    expect(await mockCalls(page, 'delete_items')).toBe(0);
    await page.getByRole('button', { name: 'Delete partial file' }).click();
    await expect.poll(() => mockCalls(page, 'plugin:window|close')).toBe(1);
    await expect.poll(() => callsOf(page, 'delete_items')).toEqual([{ ids: ['d1'], deleteFiles: true, permanent: false }]);
    await page.close();
  });

  test('the pin keeps the window on top until unpinned; the progress form shows the connections alone', async () => {
    const of = item();
    const page = await openWindow(of, details(of), {}, 'progress');
    await page.getByRole('button', { name: 'Keep on top' }).click();
    await page.getByRole('button', { name: 'Unpin from top' }).click();
    await page.getByRole('button', { name: 'Keep on top' }).waitFor();
    expect(await callsOf(page, 'plugin:window|set_always_on_top')).toEqual([{ enabled: true }, { enabled: false }]);
    expect(await page.locator('.details-fold').textContent()).toBe('Connections');
    expect(await page.locator('.speed-chart').count()).toBe(0);
    await page.locator('.details-fold').click();
    expect(await page.locator('.details-lower').count()).toBe(0);
    await expect.poll(() => page.evaluate(() => window.localStorage.getItem('vandu.details.folded.progress'))).toBe('1');
    await page.close();
  });

  test('a completed download shows when it finished, no empty file map or connection count, and Now, Average and Peak in view', async () => {
    const of = item({ status: 'completed', downloaded: 64 * MIB, finishedAt: clockStart, connections: 8 });
    const page = await openWindow(of, details(of, { segments: [] }));
    await settle(page, 600);
    const meter = page.locator('.details-meter');
    await expect.poll(() => meter.locator('.figure__label').allTextContents()).toEqual(['Speed', 'Time left', 'Finished']);
    await expect.poll(() => meter.locator('.figure').filter({ hasText: 'Finished' }).locator('.figure__value').textContent()).toMatch(/^Today \d/);
    expect(await page.getByText('File map').count()).toBe(0);
    expect(await page.getByRole('img', { name: '0 segments' }).count()).toBe(0);
    // The chart's scale is a speed.
    await expect.poll(() => page.locator('.speed-chart__labels li').count()).toBe(4);
    const labels = await page.locator('.speed-chart__labels li').allTextContents();
    for (const label of labels) expect(label).toMatch(/^\d+ [KMG]B\/s$/);
    // Now, Average and Peak with their values, above the footer, without scrolling.
    const body = page.locator('.details-window__body');
    expect(await body.evaluate((el) => el.scrollHeight - el.clientHeight)).toBeLessThanOrEqual(0);
    const footer = (await page.locator('.details-footer').boundingBox())!;
    for (const name of ['Now', 'Average', 'Peak']) {
      const value = (await page.locator('.details-lower .figure').filter({ hasText: name }).locator('.figure__value').boundingBox())!;
      expect(value.y + value.height, name).toBeLessThanOrEqual(footer.y);
    }
    await page.screenshot({ path: 'e2e/screenshots/details-window-completed.png' });
    // A running download keeps its map and its connections, and the figures stay in view too.
    const running = item({ id: 'd2', status: 'downloading' });
    const live = await openWindow(running, details(running));
    await settle(live, 600);
    await expect.poll(() => live.getByRole('img', { name: '16 segments' }).count()).toBe(1);
    await expect.poll(() => live.locator('.details-meter .figure').filter({ hasText: 'Connections' }).locator('.figure__value').textContent()).toBe('16 / 16');
    const liveFooter = (await live.locator('.details-footer').boundingBox())!;
    const peakValue = (await live.locator('.details-lower .figure').filter({ hasText: 'Peak' }).locator('.figure__value').boundingBox())!;
    expect(peakValue.y + peakValue.height).toBeLessThanOrEqual(liveFooter.y);
    await live.close();
    await page.close();
  });

  test('a download that no longer exists says so', async () => {
    const page = await openPage(suite.browser, suite.origin, '#details/gone', { shown: '.details-gone', setup: { items: [] } });
    expect(await page.locator('.window-frame__title').textContent()).toBe('Download details');
    expect(await page.locator('.details-gone').textContent()).toContain('This download no longer exists.');
    await page.close();
  });
});

describe('the details pane', () => {
  const openMain = (of: DownloadItem, answer: ItemDetails) =>
    openPage(suite.browser, suite.origin, '#/', {
      shown: `[data-row-id="${of.id}"]`, viewport: { width: 1100, height: 700 },
      setup: { items: [of, item({ id: 'other', fileName: 'other.bin' })], answer: { item_details: answer } },
    });

  test('"Resumable" shows while resumability is unknown, and the Info tab says "Unknown"', async () => {
    const of = item({ resumable: null });
    const page = await openMain(of, details(of));
    await page.locator(`[data-row-id="${of.id}"] .cell--name`).click();
    await page.locator('.details-pane').waitFor();
    await expect.poll(() => page.locator('.details-pane .lane').count()).toBe(16);
    expect(await page.locator('.details-pane__badge').textContent()).toBe('16 conn');
    await page.screenshot({ path: 'e2e/screenshots/details-pane.png' });
    await page.getByRole('tab', { name: 'Info' }).click();
    expect(await page.locator('.pane-info__row[data-field="Resume"] dd').textContent()).toBe('Unknown');
    await page.screenshot({ path: 'e2e/screenshots/details-pane-info.png' });
    await page.getByRole('tab', { name: 'Speed' }).click();
    await page.locator('.details-pane .speed-chart').waitFor();
    await page.screenshot({ path: 'e2e/screenshots/details-pane-speed.png' });
    await page.close();

    const window = await openWindow(of, details(of));
    await expect.poll(() => window.locator('.pill--resumable').textContent()).toBe('Resumable');
    await window.close();
  });

  test('dragging the top edge sets the height between 150 px and the window height less 320 px', async () => {
    const of = item();
    const page = await openMain(of, details(of));
    await page.locator(`[data-row-id="${of.id}"] .cell--name`).click();
    const handle = page.locator('.details-pane__handle');
    await handle.waitFor();
    const drag = async (dy: number) => {
      const box = (await handle.boundingBox())!;
      await page.mouse.move(box.x + 200, box.y + box.height / 2);
      await page.mouse.down();
      expect(await page.evaluate(() => document.documentElement.dataset.resizing)).toBe('pane');
      await page.mouse.move(box.x + 200, box.y + box.height / 2 + dy, { steps: 4 });
      await page.mouse.up();
      return page.evaluate(() => window.__vanduUiStore!.getState().bottomHeight);
    };
    expect(await drag(-900)).toBe(380);
    expect(await drag(900)).toBe(150);
    expect(await drag(-100)).toBe(250);
    expect((await page.locator('.details-pane').boundingBox())!.height).toBe(250);
    expect(await page.evaluate(() => document.documentElement.dataset.resizing)).toBeUndefined();
    await page.close();
  });

  test('the pane follows the selection: a selected download that leaves the view is not shown', async () => {
    const of = item({ status: 'downloading' });
    const page = await openMain(of, details(of));
    await page.locator('[data-chip="active"]').click();
    await page.locator(`[data-row-id="${of.id}"] .cell--name`).click();
    await expect.poll(() => page.locator('.details-pane').getAttribute('data-item')).toBe(of.id);
    // It finishes: the "Active" chip no longer shows it, and neither does the pane.
    const done: unknown = { type: 'itemUpdated', payload: { ...of, status: 'completed', downloaded: of.size, finishedAt: Date.now() } };
    await page.evaluate((event) => {
      window.__vanduMock!.stop();
      window.__vanduMock!.emit(event);
    }, done);
    await expect.poll(() => page.locator(`[data-row-id="${of.id}"]`).count()).toBe(0);
    await expect.poll(() => page.locator('.details-pane').count()).toBe(0);
    // Back under "All" it is in view again, still selected, and the pane shows it.
    await page.locator('[data-chip="all"]').click();
    await expect.poll(() => page.locator('.details-pane').getAttribute('data-item')).toBe(of.id);
    // Of two selected downloads, the pane shows the last one still in view.
    await page.locator('[data-row-id="other"] .cell--name').click({ modifiers: ['Control'] });
    await expect.poll(() => page.locator('.details-pane').getAttribute('data-item')).toBe('other');
    await page.locator('[data-chip="completed"]').click();
    await expect.poll(() => page.locator('.details-pane').getAttribute('data-item')).toBe(of.id);
    await page.close();
  });

  test('a completed download is not polled and says it has no open connections', async () => {
    const of = item({ status: 'completed', downloaded: 64 * MIB, finishedAt: Date.now() });
    const page = await openMain(of, details(of));
    await page.locator(`[data-row-id="${of.id}"] .cell--name`).click();
    await page.locator('.details-pane').getByText('Download complete — no open connections.').waitFor();
    expect(await mockCalls(page, 'item_details')).toBe(0);
    await page.getByRole('button', { name: 'Hide pane' }).click();
    await expect.poll(() => page.locator('.details-pane').count()).toBe(0);
    await page.close();
  });
});
