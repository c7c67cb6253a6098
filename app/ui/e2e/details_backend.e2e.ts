// The details pane, the details window and the completion window against the real back end: a
// download over 8 connections from nginx's rate-limited path shows its segments, eight lanes with
// speeds and a speed chart in the pane and in the window `open_details` opens; once it completes
// the shell opens the completion window with the file's size and time.

import { open } from 'node:fs/promises';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { followWindows, type BridgeWindows } from '../../../testing/gui/bridge_windows.mjs';
import type { DownloadItem, ItemDetails } from '../shell/records/generated';
import { invokeIn, programPath, startBackend, type Backend } from './support/backend';
import { openBrowser } from './support/chromium';
import { startNginx, type Nginx } from './support/nginx';

const MIB = 1024 * 1024;

// The y values of an SVG path: the curve is above the floor (97) only where a sample is above 0.
const highestPoint = (path: string | null) => {
  const numbers = (path ?? '').match(/-?\d+(\.\d+)?/g)?.map(Number) ?? [];
  return Math.min(97, ...numbers.filter((_, i) => i % 2 === 1));
};

describe.skipIf(!programPath)('details and completion against the real back end', () => {
  let backend: Backend;
  let browser: Awaited<ReturnType<typeof openBrowser>>;
  let nginx: Nginx;
  let windows: BridgeWindows;

  beforeAll(async () => {
    // 256 KB/s per connection: eight connections fetch the 96 MiB in about 48 s, long
    // enough for both views to be looked at on a busy machine.
    [backend, browser, nginx] = await Promise.all([startBackend(), openBrowser(), startNginx('256k')]);
    const file = await open(join(nginx.root, 'eight.bin'), 'w');
    await file.truncate(96 * MIB);
    await file.close();
    windows = await followWindows(browser.browser, { url: backend.origin, token: backend.token });
  });

  afterAll(async () => {
    await windows?.close();
    await browser?.close();
    await backend?.close();
    await nginx?.close();
  });

  // The map's label matches the segment count `item_details` gives, the lanes number eight and
  // each shows a speed, and the chart has drawn a sample above 0.
  async function showsEightConnections(page: Page, scope: string, id: string) {
    await expect.poll(async () => {
      const details = (await invokeIn(page, 'item_details', { id })) as ItemDetails;
      const label = await page.locator(`${scope} .details-map-row__count`).textContent();
      return label === `${details.segments.length} segments`;
    }, { timeout: 60_000 }).toBe(true);
    await expect.poll(async () => {
      const speeds = await page.locator(`${scope} .lane .lane__speed`).allTextContents();
      return speeds.length === 8 && speeds.every((s) => s.endsWith('/s'));
    }, { timeout: 60_000 }).toBe(true);
  }

  test('the pane and the details window show the eight connections and the speed; the completion window follows', async () => {
    const main = await windows.page('main');
    await main.setViewportSize({ width: 1200, height: 800 });
    await main.locator('[data-view="main"]').waitFor({ timeout: 60_000 });
    await invokeIn(main, 'update_settings', { patch: { general: { pulse: false, showCompletionDialog: true } } });
    const list = join(backend.work, 'eight.json');
    const { writeFile } = await import('node:fs/promises');
    await writeFile(list, JSON.stringify({ items: [{ url: nginx.url('/slow/eight.bin'), saveDir: join(backend.work, 'out') }] }));
    await invokeIn(main, 'import_list', { path: list });
    const row = main.locator('[data-row-id]').filter({ hasText: 'eight.bin' });
    await row.waitFor({ timeout: 30_000 });
    const id = (await row.getAttribute('data-row-id'))!;
    const item = () => main.evaluate((i) => window.__vanduItemStore!.getState().items[i] as DownloadItem, id);
    expect((await item()).connections).toBe(8);
    await row.locator('.cell--name').click();
    await main.keyboard.press('Space');

    await showsEightConnections(main, '.details-pane', id);
    await main.getByRole('tab', { name: 'Speed' }).click();
    await expect.poll(async () => highestPoint(await main.locator('.details-pane .speed-chart__line').getAttribute('d')), { timeout: 30_000 })
      .toBeLessThan(97);
    await main.getByRole('tab', { name: 'Connections' }).click();

    await main.getByRole('button', { name: 'Open details window' }).click();
    const details = await windows.page(`details-${id}`);
    await details.locator('.details-window').waitFor({ timeout: 60_000 });
    await showsEightConnections(details, '.details-window__body', id);
    await expect.poll(async () => highestPoint(await details.locator('.speed-chart__line').getAttribute('d')), { timeout: 30_000 })
      .toBeLessThan(97);

    const complete = await windows.page(`complete-${id}`, { limit: 180_000 });
    await complete.locator('[data-view="complete"]').waitFor({ timeout: 60_000 });
    await expect.poll(() => complete.locator('.complete__summary').textContent(), { timeout: 30_000 }).toMatch(/^96\.0 MB · finished in /);
    await expect.poll(async () => (await item()).status).toBe('completed');
  }, 300_000);
});
