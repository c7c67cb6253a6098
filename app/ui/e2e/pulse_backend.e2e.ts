// The pulse window against the real back end through the program's test bridge: starting a
// download makes the shell open the pulse window, whose page shows the download's card until it
// reads "Download complete", and the card leaves once the page clock has run 5 s more.

import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { invokeIn, programPath, startBackend, type Backend } from './support/backend';
import { openBrowser } from './support/chromium';
import { startNginx, type Nginx } from './support/nginx';

type WindowFrame = { window: string; label: string; route: string };

// Collects the shell's window changes from the test bridge's control connection, opened by a
// page of the bridge's own origin (the only origin it accepts).
async function watchWindows(page: Page, token: string) {
  await page.evaluate((t) => {
    const seen: WindowFrame[] = [];
    (window as unknown as { __windowFrames: WindowFrame[] }).__windowFrames = seen;
    const socket = new WebSocket(`ws://${location.host}/control?token=${t}`);
    socket.addEventListener('message', (m) => {
      const frame = JSON.parse(String(m.data)) as WindowFrame;
      if (frame.window) seen.push(frame);
    });
    return new Promise((resolve) => socket.addEventListener('open', resolve));
  }, token);
  return () => page.evaluate(() => (window as unknown as { __windowFrames: WindowFrame[] }).__windowFrames);
}

describe.skipIf(!programPath)('the pulse window against the real back end', () => {
  let backend: Backend;
  let browser: Awaited<ReturnType<typeof openBrowser>>;
  let nginx: Nginx;

  beforeAll(async () => {
    [backend, browser, nginx] = await Promise.all([startBackend(), openBrowser(), startNginx('64k')]);
  });

  afterAll(async () => {
    await browser?.close();
    await backend?.close();
    await nginx?.close();
  });

  test('a started download opens the pulse window; its card reads "Download complete", then leaves', async () => {
    await writeFile(join(nginx.root, 'small.bin'), Buffer.alloc(96 * 1024, 3));
    const main = await browser.newPage();
    await main.goto(backend.pageUrl('main', '#/'));
    await main.locator('[data-view="main"]').waitFor();
    const windows = await watchWindows(main, backend.token);
    await invokeIn(main, 'update_settings', { patch: { general: { pulse: true, showCompletionDialog: false } } });
    const list = join(backend.work, 'small.json');
    await writeFile(list, JSON.stringify({ items: [{ url: nginx.url('/slow/small.bin'), saveDir: join(backend.work, 'out') }] }));
    expect(await invokeIn(main, 'import_list', { path: list })).toBe(1);
    const id = (await (
      await main.waitForFunction(() => Object.values(window.__vanduItemStore!.getState().items)[0]?.id)
    ).jsonValue()) as string;

    // The pulse page is up before the download starts, so that it sees the whole run.
    const pulse = await browser.newPage();
    await pulse.clock.install();
    await pulse.goto(backend.pageUrl('pulse', '#pulse'));
    await pulse.locator('[data-view="pulse"]').waitFor();
    await pulse.waitForFunction(() => window.__vanduItemStore?.getState().ready === true);

    await invokeIn(main, 'start_items', { ids: [id] });
    await expect.poll(async () => (await windows()).some((f) => f.window === 'opened' && f.label === 'pulse'), { timeout: 30_000 }).toBe(true);
    const card = pulse.locator(`[data-card="${id}"]`);
    await card.waitFor({ timeout: 30_000 });
    await card.getByText('Download complete').first().waitFor({ timeout: 60_000 });
    await pulse.clock.runFor(5_500);
    await expect.poll(() => card.count(), { timeout: 30_000 }).toBe(0);
    await pulse.close();
    await main.close();
  });
});
