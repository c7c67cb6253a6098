// The item dialogs against the real back end through the program's test bridge, with downloads
// served slowly by nginx: Properties clears a checksum, renames a paused download (seen by a
// second page) and is refused for a running one; a speed limit typed as "1M" reaches the item.

import { open, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { DownloadItem } from '../shell/records/generated';
import { invokeIn, programPath, startBackend, type Backend } from './support/backend';
import { openBrowser } from './support/chromium';
import { settledDialog } from './support/dialog';
import { startNginx, type Nginx } from './support/nginx';

describe.skipIf(!programPath)('the item dialogs against the real back end', () => {
  let backend: Backend;
  let browser: Awaited<ReturnType<typeof openBrowser>>;
  let nginx: Nginx;
  let page: Page;
  let other: Page;

  const items = (p: Page) => p.evaluate(() => Object.values(window.__vanduItemStore!.getState().items)) as Promise<DownloadItem[]>;
  const byName = async (p: Page, name: string) => (await items(p)).find((i) => i.fileName === name);
  const stored = async (id: string) => ((await invokeIn(page, 'item_details', { id })) as { item: DownloadItem }).item;
  const row = (id: string) => page.locator(`[data-row-id="${id}"] .cell--name`);
  const properties = async (id: string) => {
    await row(id).click();
    await page.keyboard.press('F2');
    return settledDialog(page);
  };

  beforeAll(async () => {
    [backend, browser, nginx] = await Promise.all([startBackend(), openBrowser(), startNginx('64k')]);
    for (const name of ['running.bin', 'paused.bin']) {
      // 200 MiB of zeros without writing them.
      const file = await open(join(nginx.root, name), 'w');
      await file.truncate(200 * 1024 * 1024);
      await file.close();
    }
    const context = await browser.browser.newContext({ viewport: { width: 1200, height: 760 } });
    [page, other] = [await context.newPage(), await context.newPage()];
    for (const p of [page, other]) {
      await p.goto(backend.pageUrl('main', '#/'));
      await p.locator('[data-view="main"]').waitFor();
    }
    const list = join(backend.work, 'items.json');
    const out = join(backend.work, 'out');
    await writeFile(list, JSON.stringify({ items: ['running.bin', 'paused.bin'].map((n) => ({ url: nginx.url(`/slow/${n}`), saveDir: out })) }));
    await invokeIn(page, 'import_list', { path: list });
    // Waits on the page's store, which the back end's events keep (expect.poll is for tests only).
    const statusIs = (name: string, status: RegExp) => page.waitForFunction(([n, s]) =>
      Object.values(window.__vanduItemStore!.getState().items).some((i) => i.fileName === n && new RegExp(s).test(i.status)),
    [name, status.source] as const, { timeout: 30_000 }).catch(async (error) => {
      throw new Error(`${name} is not ${status.source}: ${JSON.stringify((await items(page)).map((i) => [i.fileName, i.status, i.error]))}`, { cause: error });
    });
    await page.waitForFunction(() => Object.keys(window.__vanduItemStore!.getState().items).length === 2, null, { timeout: 30_000 });
    await invokeIn(page, 'start_items', { ids: (await items(page)).map((i) => i.id) });
    // Running: a busy machine may make the slow server's download wait for a retry on its way.
    const running = /^(downloading|connecting|retrying)$/;
    await statusIs('paused.bin', running);
    await invokeIn(page, 'pause_items', { ids: [(await byName(page, 'paused.bin'))!.id] });
    await statusIs('paused.bin', /^paused$/);
    await statusIs('running.bin', running);
  });

  afterAll(async () => {
    await browser?.close();
    await backend?.close();
    await nginx?.close();
  });

  test('an emptied checksum clears the stored one', async () => {
    const { id } = (await byName(page, 'paused.bin'))!;
    let dialog = await properties(id);
    await dialog.getByLabel('Checksum').fill('sha256:9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await expect.poll(() => page.getByRole('dialog').count(), { timeout: 30_000 }).toBe(0);
    expect((await stored(id)).checksum).toBe('sha256:9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08');
    dialog = await properties(id);
    await dialog.getByLabel('Checksum').fill('');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await expect.poll(() => page.getByRole('dialog').count(), { timeout: 30_000 }).toBe(0);
    expect((await stored(id)).checksum).toBeNull();
    await expect.poll(async () => (await byName(page, 'paused.bin'))?.checksum, { timeout: 30_000 }).toBeNull();
  });

  test('a paused download is renamed (a second page hears it); a running one is refused and the dialog stays', async () => {
    const paused = (await byName(page, 'paused.bin'))!.id;
    let dialog = await properties(paused);
    await dialog.getByLabel('File name').fill('renamed.bin');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await expect.poll(() => page.getByRole('dialog').count(), { timeout: 30_000 }).toBe(0);
    await expect.poll(() => other.evaluate((i) => window.__vanduItemStore!.getState().items[i]?.fileName, paused), { timeout: 30_000 })
      .toBe('renamed.bin');

    const running = (await byName(page, 'running.bin'))!.id;
    dialog = await properties(running);
    await dialog.getByLabel('File name').fill('moved.bin');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await page.locator('.toast', { hasText: 'Could not save the changes' }).waitFor({ timeout: 30_000 });
    expect(await page.locator('.toast', { hasText: 'Pause the download before renaming or moving it' }).count()).toBe(1);
    expect(await page.getByRole('dialog').count()).toBe(1);
    expect(await dialog.getByLabel('File name').inputValue()).toBe('moved.bin');
    expect((await stored(running)).fileName).toBe('running.bin');
    await dialog.getByRole('button', { name: 'Cancel' }).click();
  });

  test('"1M" on a running download comes back as its speedLimit 1048576', async () => {
    const { id } = (await byName(page, 'running.bin'))!;
    await row(id).click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Speed limit…' }).click();
    const dialog = await settledDialog(page);
    await dialog.getByLabel('Maximum speed').fill('1M');
    await dialog.getByRole('button', { name: 'Apply' }).click();
    await page.locator('.toast', { hasText: 'Limited to 1.0 MB/s' }).waitFor({ timeout: 30_000 });
    await expect.poll(async () => (await byName(page, 'running.bin'))?.speedLimit, { timeout: 30_000 }).toBe(1048576);
    expect((await stored(id)).speedLimit).toBe(1048576);
  });
});
