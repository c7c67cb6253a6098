// The built pages against the real back end through the program's test bridge.

import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { programPath, startBackend, type Backend } from './support/backend';
import { openBrowser } from './support/chromium';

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
  let backend: Backend;
  let browser: Awaited<ReturnType<typeof openBrowser>>;

  beforeAll(async () => {
    backend = await startBackend();
    browser = await openBrowser();
  });

  afterAll(async () => {
    await browser?.close();
    await backend?.close();
  });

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
});
