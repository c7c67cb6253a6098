// The main window's download list in the built pages on the mock: items, live progress, the
// screenshot a person looks at.

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import type { DownloadItem } from '../shell/records/generated';
import { describe, expect, test } from 'vitest';
import { uiDir } from './support/page_server';
import { sampleItems } from './support/sample_items';
import { afterGuide, openPage } from './support/open_page';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();

async function mainWindow(items: DownloadItem[], size = { width: 1200, height: 760 }): Promise<Page> {
  const page = await suite.browser.newPage();
  await page.setViewportSize(size);
  await page.addInitScript((setup: unknown) => (window.__vanduMockSetup = setup as never), afterGuide({ items }) as unknown);
  // The details pane folded, so that the list has the window's height.
  await page.addInitScript(() => window.localStorage.setItem('nuvex.ui', '{"bottomOpen":false}'));
  await page.goto(`${suite.origin}/index.html#/`);
  await page.locator('[role="grid"][aria-label="Downloads"] [role="row"][data-row-id]').first().waitFor();
  return page;
}

const progressOf = (page: Page, name: string) =>
  page.getByRole('progressbar', { name: `${name} progress` }).getAttribute('aria-valuenow').then(Number);

describe('the download list', () => {
  test('shows every item with live progress, and a screenshot of the window', async () => {
    const page = await mainWindow(sampleItems());
    // Every row, once the rows below the window have joined the visible ones.
    await expect.poll(() => page.locator('[data-row-id]').count()).toBe(20);
    const name = 'blender-4.2.3-linux-x64.tar.xz';
    const first = await progressOf(page, name);
    await expect.poll(() => progressOf(page, name)).toBeGreaterThan(first);
    const row = page.locator('[data-row-id="s2"]');
    await expect.poll(() => row.locator('.cell--speed').textContent()).toBe('4.0 MB/s');
    expect(await page.locator('.title-row__counts').textContent()).toMatch(/^20 items · [45] downloading · 17.5 GB total$/);
    const shots = join(uiDir, 'e2e', 'screenshots');
    mkdirSync(shots, { recursive: true });
    await page.mouse.move(600, 500);
    await page.screenshot({ path: join(shots, 'main-list.png') });
    await page.close();
  });

  test('in the default 1200 px window the default columns fit, every row keeps its actions, and the queue view\'s title row is one line', async () => {
    const page = await mainWindow(sampleItems());
    const grid = page.locator('[data-table="downloads"]');
    const box = (await grid.boundingBox())!;
    // No sideways scrolling: every shown column is inside the grid.
    await expect.poll(() => grid.evaluate((el) => el.scrollWidth - el.clientWidth)).toBeLessThanOrEqual(0);
    const headers = await page.locator('.header [role="columnheader"][data-column]').evaluateAll((cells) =>
      cells.map((c) => ({ key: c.getAttribute('data-column'), cut: (() => {
        const text = c.querySelector('.header__text, .header__label') as HTMLElement | null;
        return text ? text.scrollWidth > text.clientWidth : false;
      })(), right: c.getBoundingClientRect().right })));
    expect(headers.map((h) => h.key)).toEqual(['name', 'size', 'status', 'progress', 'speed', 'eta', 'added']);
    for (const header of headers) {
      expect(header.cut, `${header.key} is cut`).toBe(false);
      expect(header.right).toBeLessThanOrEqual(box.x + box.width + 0.5);
    }
    // No cell of a date, speed or state is cut either (a failure's text ends in an ellipsis, its tooltip whole).
    const cut = await page.locator('[data-row-id] .cell--added .cell-text, [data-row-id] .cell--size .cell-text, [data-row-id] .cell--eta .cell-text, [data-row-id] .cell--speed, [data-row-id]:not([data-status="failed"]) .status-chip__text')
      .evaluateAll((cells) => cells.filter((c) => c.scrollWidth > c.clientWidth).map((c) => c.textContent));
    expect(cut).toEqual([]);
    const row = page.locator('[data-row-id="s1"]');
    await row.hover();
    for (const name of ['More actions', 'Pause', 'Show in folder', 'Copy link']) {
      const button = (await row.getByRole('button', { name, exact: true }).boundingBox())!;
      expect(button.x, name).toBeGreaterThanOrEqual(box.x);
      expect(button.x + button.width, name).toBeLessThanOrEqual(box.x + box.width + 0.5);
    }
    // A narrower window: the low-priority columns give way, the actions stay.
    await page.setViewportSize({ width: 900, height: 760 });
    await expect.poll(() => page.locator('.header [data-column]').count()).toBeLessThan(7);
    expect(await page.locator('.header [data-column="progress"]').count()).toBe(1);
    await expect.poll(() => grid.evaluate((el) => el.scrollWidth - el.clientWidth)).toBeLessThanOrEqual(0);
    const more = (await row.getByRole('button', { name: 'More actions' }).boundingBox())!;
    const narrow = (await grid.boundingBox())!;
    expect(more.x + more.width).toBeLessThanOrEqual(narrow.x + narrow.width + 0.5);

    await page.setViewportSize({ width: 1200, height: 760 });
    await page.locator('.side-item[data-view="queue/main"]').click();
    await expect.poll(() => page.locator('.title-row').getByRole('button', { name: 'Schedule' }).count()).toBe(1);
    const tops = await page.locator('.title-row > *').evaluateAll((parts) => parts.map((p) => Math.round(p.getBoundingClientRect().top)));
    const heights = await page.locator('.title-row > *').evaluateAll((parts) => parts.map((p) => Math.round(p.getBoundingClientRect().bottom)));
    // One line: every part of the row overlaps the first's height.
    for (const [n, top] of tops.entries()) expect(top, `part ${n}`).toBeLessThan(heights[0]!);
    const titleRow = (await page.locator('.title-row').boundingBox())!;
    expect(titleRow.x + titleRow.width).toBeLessThanOrEqual(box.x + box.width + 0.5);
    await page.close();
  });

  test('the status bar\'s total is the sum of the speeds the rows show, at once', async () => {
    const items = sampleItems(3).map((i) => ({ ...i, status: 'downloading' as const }));
    const page = await openPage(suite.browser, suite.origin, '#/', {
      shown: '[data-row-id="s1"]', clock: true, viewport: { width: 1200, height: 760 }, setup: { items },
    });
    const MIB = 1024 * 1024;
    const progress = (speeds: number[]): unknown => ({ type: 'progress', payload: items.map((i, n) => ({
      id: i.id, status: 'downloading', downloaded: i.downloaded, size: i.size, speed: speeds[n], etaSecs: 60, connections: 1, detail: null,
    })) });
    const total = () => page.locator('[data-status="speed"] .status-bar__text').textContent();
    const rows = () => page.locator('[data-row-id] .cell--speed').allTextContents();
    await page.evaluate(() => window.__vanduMock!.stop());
    const cases: [number[], string[], string][] = [
      [[1 * MIB, 2 * MIB, 1 * MIB], ['1.0 MB/s', '2.0 MB/s', '1.0 MB/s'], '4.0 MB/s'],
      [[5 * MIB, 0, 3 * MIB], ['5.0 MB/s', '—', '3.0 MB/s'], '8.0 MB/s'],
      [[0, 0, 64 * 1024], ['—', '—', '64.0 KB/s'], '64.0 KB/s'],
    ];
    for (const [speeds, shown, sum] of cases) {
      await page.evaluate((event) => window.__vanduMock!.emit(event), progress(speeds));
      // Headless Chromium draws in software, where a window takes one progress event a second.
      await page.clock.runFor(1000);
      await expect.poll(rows).toEqual(shown);
      expect(await total()).toBe(sum);
    }
    await page.close();
  });

  test('typing a search while a chip hides everything shows the search empty state', async () => {
    const page = await mainWindow(sampleItems());
    await page.locator('[data-chip="failed"]').click();
    expect(await page.locator('[data-row-id]').count()).toBe(2);
    await page.getByRole('searchbox', { name: 'Search downloads' }).fill('blender');
    expect(await page.locator('.empty__heading').textContent()).toBe('No matches for “blender”');
    // The tile shows the state's icon, not a blank square.
    expect(await page.locator('.empty__icon svg[data-icon="search"]').count()).toBe(1);
    await page.getByRole('searchbox').press('Escape');
    expect(await page.locator('[data-row-id]').count()).toBe(2);
    await page.close();
  });

  test('with 10,000 items the grid holds only the visible rows and 10 on each side', async () => {
    const many = Array.from({ length: 10_000 }, (_, n) => ({ ...sampleItems(1)[0]!, id: `m${n}`,
      fileName: `file-${n}.bin`, status: 'completed' as const, position: n, addedAt: 1_000_000 + n }));
    const page = await mainWindow(many);
    const visible = await page.evaluate(() => {
      const grid = document.querySelector('[data-table="downloads"]')!;
      return Math.ceil((grid.clientHeight - 32) / 44);
    });
    await expect.poll(() => page.locator('[data-row-id]').count()).toBeGreaterThanOrEqual(visible);
    expect(await page.locator('[data-row-id]').count()).toBeLessThanOrEqual(visible + 11);
    // The 10 rows below the window join once the grid has been laid out.
    await expect.poll(() => page.locator('[data-row-id]').count()).toBeGreaterThanOrEqual(visible + 10);
    expect(await page.locator('[data-row-id]').count()).toBeLessThanOrEqual(visible + 11);
    await page.locator('[data-table="downloads"]').evaluate((el) => (el.scrollTop = 44 * 5000));
    await expect.poll(() => page.locator('[data-row-id="m4995"]').count()).toBe(1);
    const after = await page.locator('[data-row-id]').count();
    expect(after).toBeLessThanOrEqual(visible + 21);
    await page.close();
  });

  test('keys move the selection, Space pauses and Delete moves to the trash', async () => {
    const page = await mainWindow(sampleItems());
    await page.locator('[data-row-id="s1"] .cell--name').click();
    await page.keyboard.press('ArrowDown');
    expect(await page.evaluate(() => window.__vanduItemStore!.getState().selection)).toEqual(['s2']);
    await page.keyboard.press('Shift+ArrowDown');
    expect(await page.evaluate(() => window.__vanduItemStore!.getState().selection)).toEqual(['s2', 's3']);
    await page.keyboard.press('Space');
    await expect.poll(() => page.evaluate(() => window.__vanduMock!.log.filter((c) => c.cmd === 'pause_items').map((c) => c.args)))
      .toEqual([{ ids: ['s2', 's3'] }]);
    await page.keyboard.press('Delete');
    await page.getByRole('dialog', { name: 'Move to trash?' }).waitFor();
    expect(await page.evaluate(() => window.__vanduUiStore!.getState().dialog)).toEqual(
      { kind: 'delete', ids: ['s2', 's3'], trash: false, withFiles: false });
    await page.getByRole('button', { name: 'Close', exact: true }).click();
    await page.evaluate(() => window.__vanduInvoke!('update_settings', { patch: { general: { confirmDelete: false } } }));
    await page.keyboard.press('Delete');
    await expect.poll(() => page.locator('[data-row-id]').count()).toBe(18);
    await page.locator('[data-table="downloads"]').press('Delete');
    expect(await page.evaluate(() => window.__vanduUiStore!.getState().dialog)).toBeNull();
    await page.close();
  });
});
