// The sidebar's "Convert" against the real back end through the program's test bridge: with two
// finished media files selected it opens the tools window on `convert` with their paths (the
// route the control connection reports carries them), and with a running download selected it
// opens the window empty. Writes e2e/screenshots/sidebar-tools-{expanded,collapsed}.png.

import { open, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import type { DownloadItem } from '../shell/records/generated';
import { followWindows, type BridgeWindows } from '../../../testing/gui/bridge_windows.mjs';
import { invokeIn, programPath, type Backend } from './support/backend';
import { withBackendAndNginx } from './support/backend_suite';
import type { OpenBrowser } from './support/chromium';
import { canMakeMediaFiles, makeClip, makePicture } from './support/media_files';
import type { Nginx } from './support/nginx';
import { uiDir } from './support/page_server';

const bound = { timeout: 60_000 };
const shots = join(uiDir, 'e2e', 'screenshots');

// The request a tools route carries: "/tools/TAB/HEX" with HEX the request's JSON text.
function toolsRoute(route: string): { tab: string; request: unknown } | null {
  const found = /^\/?tools\/(convert|shrink)(?:\/([0-9a-f]+))?$/.exec(route);
  if (!found) return null;
  return { tab: found[1]!, request: found[2] === undefined ? null : JSON.parse(Buffer.from(found[2], 'hex').toString('utf8')) };
}

describe.skipIf(!programPath || !canMakeMediaFiles())('the sidebar\'s tools entries against the real back end', () => {
  let backend: Backend, browser: OpenBrowser, nginx: Nginx;
  withBackendAndNginx('64k', (parts) => ({ backend, browser, nginx } = parts));

  const items = (page: Page) => page.evaluate(() => Object.values(window.__vanduItemStore!.getState().items) as DownloadItem[]);
  const rowOf = (page: Page, name: string) => page.locator('[data-row-id]').filter({ hasText: name });
  // Imports the files' addresses and starts the new downloads (an imported list waits idle).
  const importList = async (page: Page, names: string[]) => {
    const list = join(backend.work, `list-${names.length}-${Date.now()}.json`);
    await writeFile(list, JSON.stringify({ items: names.map((n) => ({ url: nginx.url(`/${n}`), saveDir: join(backend.work, 'out') })) }));
    const known = new Set((await items(page)).map((i) => i.id));
    await invokeIn(page, 'import_list', { path: list });
    await expect.poll(async () => (await items(page)).filter((i) => !known.has(i.id)).length, bound).toBe(names.length);
    await invokeIn(page, 'start_items', { ids: (await items(page)).filter((i) => !known.has(i.id)).map((i) => i.id) });
  };
  // Clicks the entry and waits for the tools window the back end opens; hands back its route and
  // page, and closes the window again after `look`.
  const opensTools = async (windows: BridgeWindows, click: () => Promise<void>, look: (route: string, tools: Page) => Promise<void>) => {
    const before = windows.frames.length;
    await click();
    const opened = await windows.until((f, i) => i >= before && f.window === 'opened' && f.label === 'tools', { limit: 30_000 });
    const tools = await windows.page('tools');
    await tools.locator('[data-view="tools"]').waitFor(bound);
    await look(opened.route as string, tools);
    const shown = windows.frames.length;
    await tools.evaluate(() => void window.__vanduInvoke!('plugin:window|close').catch(() => {}));
    await windows.until((f, i) => i >= shown && f.window === 'closed' && f.label === 'tools', { limit: 30_000 });
  };

  test('"Convert" opens the tools window with the selected finished media files; a running download opens it empty', async () => {
    await makeClip(join(nginx.root, 'clip.mp4'), 1);
    await makePicture(join(nginx.root, 'photo.jpg'));
    // nginx's /slow/ at 64 KB/s a connection keeps 64 MiB running for minutes.
    const big = await open(join(nginx.root, 'big.bin'), 'w');
    await big.truncate(64 * 1024 * 1024);
    await big.close();

    const windows = await followWindows(browser.browser, { url: backend.origin, token: backend.token });
    const page = await windows.page('main');
    await page.setViewportSize({ width: 1180, height: 800 });
    await page.locator('.sidebar [data-view="all/"]').waitFor(bound);
    await invokeIn(page, 'update_settings', { patch: { general: { pulse: false, showCompletionDialog: false } } });
    await importList(page, ['clip.mp4', 'photo.jpg']);
    await expect.poll(async () => (await items(page)).filter((i) => i.status === 'completed').length, bound).toBe(2);
    const paths = (await items(page)).map((i) => join(i.saveDir, i.fileName)).sort();

    await rowOf(page, 'clip.mp4').locator('.cell--name').click();
    await rowOf(page, 'photo.jpg').locator('.cell--name').click({ modifiers: ['Control'] });
    await expect.poll(() => page.evaluate(() => window.__vanduItemStore!.getState().selection.length)).toBe(2);
    await opensTools(windows, () => page.locator('.sidebar [data-entry="convert"]').click(), async (route, tools) => {
      const read = toolsRoute(route);
      expect(read?.tab).toBe('convert');
      const request = read!.request as { tab: string; paths: string[] };
      expect(request.tab).toBe('convert');
      expect([...request.paths].sort()).toEqual(paths);
      // The window reads both files from the route.
      await expect.poll(() => tools.locator('.tools__file strong').allTextContents().then((n) => n.sort()), bound).toEqual(['clip.mp4', 'photo.jpg']);
    });

    await importList(page, ['slow/big.bin']);
    await expect.poll(async () => ['connecting', 'downloading'].includes((await items(page)).find((i) => i.fileName === 'big.bin')?.status ?? ''), bound).toBe(true);
    await rowOf(page, 'big.bin').locator('.cell--name').click();
    await expect.poll(() => page.evaluate(() => window.__vanduItemStore!.getState().selection)).toHaveLength(1);
    await opensTools(windows, () => page.locator('.sidebar [data-entry="convert"]').click(), async (route, tools) => {
      expect(toolsRoute(route)).toEqual({ tab: 'convert', request: null });
      await tools.getByText('Drop pictures, music or videos here').waitFor(bound);
    });
    expect(await page.locator('.toast--error').count()).toBe(0);

    await page.mouse.move(600, 400);
    await page.evaluate(() => document.fonts.ready.then(() => undefined));
    await page.screenshot({ path: join(shots, 'sidebar-tools-expanded.png'), animations: 'disabled' });
    await page.getByRole('button', { name: 'Collapse sidebar' }).click();
    await page.getByRole('button', { name: 'Expand sidebar' }).waitFor();
    for (const name of ['Convert', 'Make smaller']) {
      expect(await page.locator('.sidebar').getByRole('button', { name, exact: true }).getAttribute('data-tip')).toBe(name);
    }
    await page.screenshot({ path: join(shots, 'sidebar-tools-collapsed.png'), animations: 'disabled' });
    await page.getByRole('button', { name: 'Expand sidebar' }).click();
    await windows.close();
  });
});
