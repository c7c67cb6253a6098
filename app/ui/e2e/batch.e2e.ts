// The batch window "Download links" on the mock: the title, the extension and category filters,
// a choice kept across filters and sent, renaming in place (the extension kept, an emptied name
// restored, Escape ending only the edit), the summary, a refused confirm and closing. Every
// decision sent reads as the C++ `BatchDecision`. Screenshots go to e2e/screenshots/.

import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import type { BatchEntry, PendingBatch } from '../shell/records/generated';
import { openPage } from './support/open_page';
import { readsAs } from './support/records_reader';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();

const KB = 1024;
const entry = (url: string, fileName: string, category: string, size: number | null, text: string | null = null): BatchEntry =>
  ({ url, fileName, size, mime: null, category, referer: null, text });

const entries: BatchEntry[] = [
  entry('https://h.example/r/report.tar.gz', 'report.tar.gz', 'compressed', 300 * KB, 'Annual report'),
  entry('https://h.example/clip.mp4', 'clip.mp4', 'video', 2048 * KB),
  entry('https://h.example/notes.pdf', 'notes.pdf', '', 100 * KB),
  entry('https://h.example/get/data.ZIP', '', 'compressed', null),
  entry('https://h.example/disc.iso', 'disc.iso', 'isos', 700 * KB),
  entry('https://h.example/movie.mkv', 'movie.mkv', 'video', 1024 * KB),
  // The same address twice: two rows, one choice.
  entry('https://h.example/clip.mp4', 'clip.mp4', 'video', 2048 * KB),
];
const batch = (title: string): PendingBatch => ({ id: 'b1', title, pageUrl: null, entries });

function batchWindow(title = 'Links from clipboard', setup: Record<string, unknown> = {}): Promise<Page> {
  return openPage(suite.browser, suite.origin, '#batch/b1', {
    shown: '[data-view="batch"] .batch-row[data-position="0"]', viewport: { width: 780, height: 600 },
    setup: { batches: [batch(title)], ...setup },
  });
}

const sent = (page: Page, cmd: string) =>
  page.evaluate((c) => window.__vanduMock!.log.filter((call) => call.cmd === c).map((call) => call.args), cmd);
const names = (page: Page) => page.locator('.batch-row[data-position] .batch-name').allTextContents();
const summaryText = (page: Page) => page.locator('.batch-summary').textContent();
const title = (page: Page) => page.locator('.window-frame__title').textContent();

describe('the batch window', () => {
  test('sizes show "—" until probed, then arrive with batchUpdated; the choice stays', async () => {
    const unsized = entries.slice(0, 3).map((e) => ({ ...e, size: null }));
    const page = await openPage(suite.browser, suite.origin, '#batch/b1', {
      shown: '[data-view="batch"] .batch-row[data-position="0"]', viewport: { width: 780, height: 600 },
      setup: { batches: [{ id: 'b1', title: 'Batch download', pageUrl: null, entries: unsized }] },
    });
    const sizes = () => page.locator('.batch-row[data-position] .batch-cell--size').allTextContents();
    expect(await sizes()).toEqual(['—', '—', '—']);
    await page.locator('.batch-row[data-position="1"]').click();
    const updated = (known: (number | null)[]): unknown => ({ type: 'batchUpdated', payload: {
      id: 'b1', title: 'Batch download', pageUrl: null, entries: unsized.map((e, n) => ({ ...e, size: known[n] })) } });
    await page.evaluate((event) => window.__vanduMock!.emit(event), updated([300 * KB, null, null]));
    await expect.poll(sizes).toEqual(['300 KB', '—', '—']);
    // Another batch's update is not this window's.
    await page.evaluate((event) => window.__vanduMock!.emit(event), { ...(updated([1, 1, 1]) as object), payload: { id: 'b2', title: '', pageUrl: null, entries: [] } });
    await page.evaluate((event) => window.__vanduMock!.emit(event), updated([300 * KB, 2048 * KB, 100 * KB]));
    await expect.poll(sizes).toEqual(['300 KB', '2.0 MB', '100 KB']);
    // The row unticked before the sizes came is still unticked; the summary counts the others.
    expect(await page.locator('.batch-row--off').count()).toBe(1);
    expect(await summaryText(page)).toBe('2 of 3 · 400 KB');
    await page.close();
  });

  test('the title, and before the answer "Loading…" with every start button off', async () => {
    const page = await openPage(suite.browser, suite.origin, '#batch/b1', {
      shown: '[data-view="batch"]', setup: { batches: [batch('Links from clipboard')], fail: { get_batch: 'gone' } },
    });
    expect(await title(page)).toBe('Download links');
    expect(await page.locator('.batch-empty').textContent()).toBe('Loading…');
    for (const name of ['Later', 'Add to queue', 'Download 0']) {
      expect(await page.getByRole('button', { name, exact: true }).isDisabled()).toBe(true);
    }
    await page.close();
    const clipboard = await batchWindow();
    expect(await title(clipboard)).toBe('Links from clipboard');
    await clipboard.screenshot({ path: 'e2e/screenshots/batch-window.png' });
    await clipboard.close();
    const grabber = await batchWindow('example.org — found files');
    expect(await title(grabber)).toBe('example.org — found files');
    await grabber.close();
  });

  test('"ZIP, .pdf" shows the zip and pdf entries, a nameless one by its address; the summary counts an unknown size as 0', async () => {
    const page = await batchWindow();
    expect(await summaryText(page)).toBe('7 of 7 · 6.1 MB');
    await page.getByLabel('Filter by extension').fill('ZIP, .pdf');
    expect(await names(page)).toEqual(['notes.pdf', 'data.ZIP']);
    await page.getByRole('checkbox', { name: 'Select notes.pdf' }).uncheck();
    await page.getByLabel('Filter by extension').fill('');
    await page.getByRole('button', { name: 'Select none' }).click();
    await page.getByRole('checkbox', { name: 'Select data.ZIP' }).check();
    expect(await summaryText(page)).toBe('1 of 7 · 0 B');
    await page.getByLabel('Filter by extension').fill('exe');
    expect(await page.locator('.batch-empty').textContent()).toBe('No links match the filter.');
    await page.close();
  });

  test('"Select all shown" under a category keeps the earlier choices elsewhere, and all are sent', async () => {
    const page = await batchWindow();
    await page.getByRole('button', { name: 'Select none' }).click();
    // A click anywhere on the row toggles it.
    await page.locator('.batch-row[data-position="2"] .batch-cell--size').click();
    const chips = await page.locator('.batch-chip').allTextContents();
    expect(chips).toEqual(['All7', 'Video3', 'Disc images1']);
    await page.locator('.batch-chip', { hasText: 'Video' }).click();
    expect(await names(page)).toEqual(['clip.mp4', 'movie.mkv', 'clip.mp4']);
    const header = page.getByRole('checkbox', { name: 'Select all shown' });
    await page.getByRole('checkbox', { name: 'Select movie.mkv' }).first().check();
    await expect.poll(() => header.evaluate((el: HTMLInputElement) => el.indeterminate)).toBe(true);
    await header.check();
    await expect.poll(() => header.evaluate((el: HTMLInputElement) => el.indeterminate)).toBe(false);
    expect(await summaryText(page)).toBe('4 of 7 · 5.1 MB');
    await page.getByRole('button', { name: 'Download 4' }).click();
    await expect.poll(() => page.evaluate(() => window.__vanduMock!.calls('plugin:window|close'))).toBe(1);
    const [call] = (await sent(page, 'confirm_batch')) as [{ decision: object }];
    expect(call.decision).toEqual({
      id: 'b1', urls: ['https://h.example/clip.mp4', 'https://h.example/notes.pdf', 'https://h.example/movie.mkv'],
      mode: { type: 'now' }, names: {},
    });
    readsAs('BatchDecision', call.decision);
    expect(await sent(page, 'cancel_batch')).toEqual([]);
    await page.close();
  });

  test('renaming keeps the extension, an emptied name is restored, Escape ends only the edit; a refusal keeps everything', async () => {
    const page = await batchWindow();
    await page.getByRole('button', { name: 'Rename report.tar.gz' }).click();
    const field = page.getByLabel('File name');
    await expect.poll(() => field.evaluate((el: HTMLInputElement) => el.value.slice(el.selectionStart!, el.selectionEnd!))).toBe('report');
    await field.fill('');
    await field.press('Enter');
    expect(await names(page)).toContain('report.tar.gz');
    await page.locator('.batch-row[data-position="1"] .batch-name').dblclick();
    await page.getByLabel('File name').fill('My clip.mp4');
    await page.keyboard.press('Escape');
    expect(await page.getByLabel('File name').count()).toBe(0);
    expect(await names(page)).toEqual(['report.tar.gz', 'clip.mp4', 'notes.pdf', 'data.ZIP', 'disc.iso', 'movie.mkv', 'clip.mp4']);
    expect(await page.evaluate(() => window.__vanduMock!.calls('plugin:window|close'))).toBe(0);
    await page.getByRole('button', { name: 'Rename movie.mkv' }).click();
    await page.getByLabel('File name').fill('  Film.mkv ');
    await page.getByLabel('File name').press('Enter');
    // The edit did not toggle the row.
    expect(await summaryText(page)).toBe('7 of 7 · 6.1 MB');

    await page.evaluate(() => window.__vanduMock!.fail('confirm_batch', 'batch expired'));
    await page.getByLabel('Save folder').fill('/srv/dl');
    await page.getByRole('button', { name: 'Later' }).click();
    await page.locator('.toast', { hasText: 'Could not add the downloads' }).waitFor();
    expect(await page.locator('.toast', { hasText: 'batch expired' }).count()).toBe(1);
    const [call] = (await sent(page, 'confirm_batch')) as [{ decision: object }];
    expect(call.decision).toEqual({
      id: 'b1', urls: entries.slice(0, 6).map((e) => e.url), saveDir: '/srv/dl', mode: { type: 'later' },
      names: { 'https://h.example/r/report.tar.gz': 'report.tar.gz', 'https://h.example/movie.mkv': 'Film.mkv' },
    });
    readsAs('BatchDecision', call.decision);
    expect(await page.getByLabel('Save folder').inputValue()).toBe('/srv/dl');
    expect(await names(page)).toContain('Film.mkv');
    expect(await page.evaluate(() => window.__vanduMock!.calls('plugin:window|close'))).toBe(0);
    await page.close();
  });

  test('closing the window sends cancel_batch', async () => {
    const page = await batchWindow();
    await page.keyboard.press('Escape');
    await expect.poll(() => page.evaluate(() => window.__vanduMock!.calls('plugin:window|close'))).toBe(1);
    await expect.poll(() => sent(page, 'cancel_batch')).toEqual([{ id: 'b1' }]);
    await page.close();
  });
});
