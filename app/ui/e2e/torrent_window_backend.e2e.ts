// The torrent window against the real back end: a magnet seeded on 127.0.0.1 by `vandu-torrent
// seed` shows its name, file count, hash and tree once its metadata came from the seed; with one
// file deselected "Start download" closes the window and only the chosen files arrive. A magnet
// nobody seeds stays "Fetching from peers…", a bad one shows why it could not be read with only
// Cancel left, and a .torrent path is read from the disk. Screenshots, light and dark, go to
// VANDU_SHOTS (else the test's folder).

import type { ChildProcess } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync } from 'node:fs';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { followWindows, type BridgeWindows } from '../../../testing/gui/bridge_windows.mjs';
import type { DownloadItem } from '../shell/records/generated';
import { invokeIn, programPath, startBackend, type Backend } from './support/backend';
import { openBrowser } from './support/chromium';
import { closedBy as closeWindowBy, openSourceWindow } from './support/source_windows';
import { runTorrentTool, startSeed, torrentTool } from './support/torrent_seed';

describe.skipIf(!programPath || !torrentTool)('the torrent window against the real back end', () => {
  let backend: Backend;
  let browser: Awaited<ReturnType<typeof openBrowser>>;
  let windows: BridgeWindows;
  let seed: ChildProcess | undefined;
  let magnet = '';
  let torrentFile = '';
  let main: Page;
  const contents = new Map<string, Buffer>();

  beforeAll(async () => {
    [backend, browser] = await Promise.all([startBackend(), openBrowser()]);
    const album = join(backend.work, 'src', 'Album');
    await mkdir(join(album, 'sub'), { recursive: true });
    for (const [path, size] of [['a.bin', 200_000], ['sub/b.bin', 100_000], ['c.bin', 50_000]] as const) {
      contents.set(path, randomBytes(size));
      await writeFile(join(album, path), contents.get(path)!);
    }
    torrentFile = join(backend.work, 'album.torrent');
    await runTorrentTool(['make', album, '--out', torrentFile]);
    const started = await startSeed(torrentFile, join(backend.work, 'src'), 0);
    seed = started.child;
    magnet = started.magnet;
    windows = await followWindows(browser.browser, { url: backend.origin, token: backend.token });
    main = await windows.page('main');
    await main.locator('[data-view="main"]').waitFor({ timeout: 60_000 });
    await invokeIn(main, 'update_settings', { patch: { general: { pulse: false, showCompletionDialog: false } } });
  }, 120_000);

  afterAll(async () => {
    seed?.kill('SIGINT');
    await windows?.close();
    await browser?.close();
    await backend?.close();
  });

  const shot = (page: Page, name: string) => page.screenshot({ path: join(process.env.VANDU_SHOTS ?? backend.work, name) });
  const setTheme = (theme: 'light' | 'dark') => invokeIn(main, 'update_settings', { patch: { appearance: { theme } } });

  const openTorrent = (source: string) => openSourceWindow(windows, main, 'torrent', source, { width: 640, height: 600 });
  const closedBy = (label: string, step: () => Promise<void>) => closeWindowBy(windows, label, step);

  test('a magnet nobody seeds is fetched from peers until the window is cancelled', async () => {
    for (const theme of ['light', 'dark'] as const) {
      await setTheme(theme);
      const { page, label } = await openTorrent(`magnet:?xt=urn:btih:${(theme === 'light' ? 'e' : 'f').repeat(40)}`);
      await page.getByText('Fetching from peers…').waitFor();
      await page.getByText('Reading metadata…').waitFor();
      expect(await page.getByRole('button', { name: 'Start download' }).isDisabled()).toBe(true);
      await shot(page, `torrent-fetching-${theme}.png`);
      await closedBy(label, () => page.getByRole('button', { name: 'Cancel' }).click());
    }
  }, 120_000);

  test('a bad magnet shows why it could not be read and leaves only Cancel', async () => {
    const { page, label } = await openTorrent('magnet:?xt=urn:btih:zz');
    await page.getByText('Couldn’t read the torrent').waitFor();
    expect((await page.locator('.torrent-error').textContent())?.length).toBeGreaterThan(0);
    for (const name of ['Start download', 'Download later', 'More start options', 'Select all', 'None']) {
      expect(await page.getByRole('button', { name, exact: true }).isDisabled(), name).toBe(true);
    }
    await closedBy(label, () => page.getByRole('button', { name: 'Cancel' }).click());
  }, 120_000);

  test('a .torrent path is read from the disk first', async () => {
    const { page, label } = await openTorrent(torrentFile);
    await page.locator('.torrent-name', { hasText: 'Album' }).waitFor({ timeout: 30_000 });
    await page.getByText('3 files').waitFor();
    await closedBy(label, () => page.getByRole('button', { name: 'Cancel' }).click());
  }, 120_000);

  test('the seeded magnet shows its files; one deselected, Start download adds only the others', async () => {
    const hash = /btih:([0-9a-f]{40})/i.exec(magnet)![1]!.toLowerCase();
    let added: { page: Page; label: string } | undefined;
    for (const theme of ['light', 'dark'] as const) {
      await setTheme(theme);
      const opened = await openTorrent(magnet);
      const { page } = opened;
      await page.locator('.torrent-name', { hasText: 'Album' }).waitFor({ timeout: 60_000 });
      await page.getByText('3 files').waitFor();
      expect(await page.locator('.torrent-hash').textContent()).toBe(`${hash.slice(0, 12)}…`);
      await page.getByRole('treeitem').filter({ hasText: 'sub' }).first().waitFor();
      await shot(page, `torrent-loaded-${theme}.png`);
      if (theme === 'dark') added = opened;
      else {
        await closedBy(opened.label, () => page.getByRole('button', { name: 'Cancel' }).click());
      }
    }
    const { page, label } = added!;
    const out = join(backend.work, 'out');
    await page.getByRole('textbox', { name: 'Save folder' }).fill(out);
    await page.getByRole('checkbox', { name: 'Include c.bin' }).click();
    await page.getByText('2 of 3 selected').waitFor();
    await closedBy(label, () => page.getByRole('button', { name: 'Start download' }).click());

    await expect.poll(() => main.evaluate(() => Object.values(window.__vanduItemStore!.getState().items)
      .map((i) => (i as DownloadItem).status)), { timeout: 120_000 }).toEqual(['completed']);
    expect(await readFile(join(out, 'Album', 'a.bin'))).toEqual(contents.get('a.bin'));
    expect(await readFile(join(out, 'Album', 'sub', 'b.bin'))).toEqual(contents.get('sub/b.bin'));
    expect(existsSync(join(out, 'Album', 'c.bin'))).toBe(false);
  }, 240_000);
});
