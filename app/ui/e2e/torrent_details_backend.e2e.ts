// The details pane of a torrent against the real back end: a magnet seeded on 127.0.0.1 by
// `vandu-torrent seed` (at 256 KB/s, so it stays live while it is looked at) downloads through the
// program's torrent session; the pane shows its one peer with a speed and its piece map filling,
// and the item completes with the seeded bytes.

import type { ChildProcess } from 'node:child_process';
import { createHash, randomBytes } from 'node:crypto';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { followWindows, type BridgeWindows } from '../../../testing/gui/bridge_windows.mjs';
import type { DownloadItem, ItemDetails } from '../shell/records/generated';
import { invokeIn, programPath, startBackend, type Backend } from './support/backend';
import { openBrowser } from './support/chromium';
import { runTorrentTool, startSeed, torrentTool } from './support/torrent_seed';

const SIZE = 8 * 1024 * 1024;

describe.skipIf(!programPath || !torrentTool)('a torrent in the details pane against the real back end', () => {
  let backend: Backend;
  let browser: Awaited<ReturnType<typeof openBrowser>>;
  let windows: BridgeWindows;
  let seed: ChildProcess | undefined;
  let magnet = '';
  let content: Buffer;

  beforeAll(async () => {
    [backend, browser] = await Promise.all([startBackend(), openBrowser()]);
    content = randomBytes(SIZE);
    const file = join(backend.work, 'src', 'pieces.bin');
    await mkdir(dirname(file), { recursive: true });
    await writeFile(file, content);
    const torrent = join(backend.work, 'pieces.torrent');
    await runTorrentTool(['make', file, '--out', torrent, '--piece-size', String(64 * 1024)]);
    const started = await startSeed(torrent, dirname(file), 256 * 1024);
    seed = started.child;
    magnet = started.magnet;
    windows = await followWindows(browser.browser, { url: backend.origin, token: backend.token });
  });

  afterAll(async () => {
    seed?.kill('SIGINT');
    await windows?.close();
    await browser?.close();
    await backend?.close();
  });

  test('the pane shows the peer with its speed and the pieces filling, and the torrent completes', async () => {
    const main = await windows.page('main');
    await main.setViewportSize({ width: 1200, height: 800 });
    await main.locator('[data-view="main"]').waitFor({ timeout: 60_000 });
    await invokeIn(main, 'update_settings', { patch: { general: { pulse: false, showCompletionDialog: false } } });
    const out = join(backend.work, 'out');
    const list = join(backend.work, 'torrent.json');
    await writeFile(list, JSON.stringify({ items: [{ url: magnet, saveDir: out }] }));
    await invokeIn(main, 'import_list', { path: list });
    await expect.poll(() => main.evaluate(() => Object.keys(window.__vanduItemStore!.getState().items).length), { timeout: 30_000 }).toBe(1);
    const id = await main.evaluate(() => Object.keys(window.__vanduItemStore!.getState().items)[0]!);
    const item = () => main.evaluate((i) => window.__vanduItemStore!.getState().items[i] as DownloadItem, id);
    expect((await item()).kind).toBe('torrent');
    await invokeIn(main, 'start_items', { ids: [id] });

    const row = main.locator(`[data-row-id="${id}"]`);
    await row.waitFor({ timeout: 60_000 });
    await row.locator('.cell--name').click();
    await main.getByRole('tab', { name: 'Peers' }).click();

    const pane = main.locator('.details-pane');
    const shot = (name: string) => main.screenshot({ path: join(process.env.VANDU_SHOTS ?? backend.work, name) });
    // The seed's lane with a speed, once the speeds have been sampled twice.
    await expect.poll(async () => {
      const speeds = await pane.locator('.lane .lane__speed').allTextContents();
      return speeds.length >= 1 && speeds.some((s) => /[1-9].*\/s$/.test(s));
    }, { timeout: 60_000 }).toBe(true);
    // The piece map's label follows the back end's count while it fills.
    await expect.poll(async () => {
      const details = (await invokeIn(main, 'item_details', { id })) as ItemDetails;
      const pieces = details.torrent?.pieces;
      const label = await pane.locator('.details-map-row__count').textContent();
      return pieces !== undefined && pieces !== null && pieces.done > 0 && pieces.done < pieces.total &&
        /^Pieces \d+ \/ 128$/.test(label ?? '');
    }, { timeout: 60_000 }).toBe(true);
    await shot('torrent-details-pane.png');

    await expect.poll(async () => (await item()).status, { timeout: 120_000 }).toBe('completed');
    const fetched = await readFile(join(out, 'pieces.bin'));
    expect(createHash('sha256').update(fetched).digest('hex')).toBe(createHash('sha256').update(content).digest('hex'));
  }, 300_000);
});
