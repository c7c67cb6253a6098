// The pulse window against the real back end through the program's test bridge: starting a
// download makes the shell open the pulse window, whose page shows the download's card until it
// reads "Download complete", and the card leaves once the page clock has run 5 s more.

import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, expect, test } from 'vitest';
import { invokeIn, programPath, type Backend } from './support/backend';
import { withBackendAndNginx } from './support/backend_suite';
import type { OpenBrowser } from './support/chromium';
import type { Nginx } from './support/nginx';
import { followWindows } from '../../../testing/gui/bridge_windows.mjs';

describe.skipIf(!programPath)('the pulse window against the real back end', () => {
  let backend: Backend, browser: OpenBrowser, nginx: Nginx;
  withBackendAndNginx('64k', (parts) => ({ backend, browser, nginx } = parts));

  test('a started download opens the pulse window; its card reads "Download complete", then leaves', async () => {
    await writeFile(join(nginx.root, 'small.bin'), Buffer.alloc(96 * 1024, 3));
    const main = await browser.newPage();
    await main.goto(backend.pageUrl('main', '#/'));
    await main.locator('[data-view="main"]').waitFor();
    const windows = await followWindows(browser.browser, { url: backend.origin, token: backend.token });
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
    await windows.until((f) => f.window === 'opened' && f.label === 'pulse', { limit: 30_000 });
    const card = pulse.locator(`[data-card="${id}"]`);
    await card.waitFor({ timeout: 30_000 });
    await card.getByText('Download complete').first().waitFor({ timeout: 60_000 });
    await pulse.clock.runFor(5_500);
    await expect.poll(() => card.count(), { timeout: 30_000 }).toBe(0);
    await windows.close();
    await pulse.close();
    await main.close();
  });
});
