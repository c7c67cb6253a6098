// The built pages against the real back end through the program's test bridge.

import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { programPath, type Backend } from './support/backend';
import { withBackendAndNginx } from './support/backend_suite';
import type { OpenBrowser } from './support/chromium';
import type { Nginx } from './support/nginx';

type Invoke = (cmd: string, args?: object) => Promise<unknown>;

// A command called by the page's own client; a rejection comes back as its text.
function invokeIn(page: Page, cmd: string, args: object = {}) {
  return page.evaluate(
    ([cmd, args]) =>
      (window.__vanduInvoke as Invoke)(cmd as string, args as object).then(
        (value) => ({ value }),
        (error: unknown) => ({ error: String(error) }),
      ),
    [cmd, args] as const,
  );
}

describe.skipIf(!programPath)('against the real back end', () => {
  let backend: Backend, browser: OpenBrowser, nginx: Nginx;
  withBackendAndNginx('64k', (parts) => ({ backend, browser, nginx } = parts));

  test('an imported list of three downloads comes back in bootstrap; an unknown command rejects', async () => {
    const page = await browser.newPage();
    await page.goto(backend.pageUrl('main', '#/'));
    await page.locator('[data-view="main"]').waitFor();
    const list = join(backend.work, 'list.json');
    const items = ['a.bin', 'b.bin', 'c.bin'].map((name) => ({ url: `http://127.0.0.1:9/${name}` }));
    await writeFile(list, JSON.stringify({ items }));

    expect(await invokeIn(page, 'import_list', { path: list })).toEqual({ value: 3 });
    const boot = (await invokeIn(page, 'bootstrap')) as { value: { items: { url: string }[] } };
    expect(boot.value.items.map((item) => item.url).sort()).toEqual(items.map((item) => item.url));
    expect(await invokeIn(page, 'nosuch')).toEqual({ error: 'Command nosuch not found' });
    await page.close();
  });

  test('a download paused from a second page turns paused in the first, without its progress entry', async () => {
    await writeFile(join(nginx.root, 'big.bin'), Buffer.alloc(32 * 1024 * 1024, 7));
    const list = join(backend.work, 'one.json');
    await writeFile(list, JSON.stringify({ items: [{ url: nginx.url('/slow/big.bin'), saveDir: join(backend.work, 'out') }] }));
    const first = await browser.newPage();
    await first.goto(backend.pageUrl('main', '#/'));
    await first.locator('[data-view="main"]').waitFor();
    const second = await browser.newPage();
    await second.goto(backend.pageUrl('second', '#mini'));
    await second.locator('[data-view="mini"]').waitFor();

    expect(await invokeIn(second, 'import_list', { path: list })).toEqual({ value: 1 });
    const id = await first.waitForFunction(() => {
      const items = Object.values(window.__vanduItemStore!.getState().items);
      return items.find((item) => item.url.endsWith('/slow/big.bin'))?.id;
    });
    const itemId = (await id.jsonValue()) as string;
    expect(await invokeIn(second, 'start_items', { ids: [itemId] })).toEqual({ value: null });
    await first.waitForFunction((i) => window.__vanduItemStore!.getState().progress[i] !== undefined, itemId);
    expect(await invokeIn(second, 'pause_items', { ids: [itemId] })).toEqual({ value: null });
    await first.waitForFunction(
      (i) => window.__vanduItemStore!.getState().items[i]?.status === 'paused',
      itemId,
    );
    expect(await first.evaluate((i) => window.__vanduItemStore!.getState().progress[i], itemId)).toBeUndefined();
    await first.close();
    await second.close();
  });
});
