// The add windows against the real back end through the program's test bridge: an nginx address
// typed in Add URL becomes a pending capture that "Download file" shows probed (size, Resumable);
// Start download adds it to the main window's list, which shows it completed with the server's
// bytes; an address behind basic authentication shows the login box, Retry with the right login
// makes it resumable, and the download made with that login saves the same bytes.

import { createHash, randomBytes } from 'node:crypto';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { PendingCapture } from '../shell/records/generated';
import { invokeIn, programPath, startBackend, type Backend } from './support/backend';
import { openBrowser } from './support/chromium';
import { privateLogin, startNginx, type Nginx } from './support/nginx';

describe.skipIf(!programPath)('the add windows against the real back end', () => {
  let backend: Backend;
  let browser: Awaited<ReturnType<typeof openBrowser>>;
  let nginx: Nginx;
  let main: Page;
  const bytes = randomBytes(3 * 1024 * 1024 + 17);

  beforeAll(async () => {
    [backend, browser, nginx] = await Promise.all([startBackend(), openBrowser(), startNginx()]);
    await writeFile(join(nginx.root, 'data.bin'), bytes);
    main = await browser.newPage();
    await main.setViewportSize({ width: 1200, height: 760 });
    await main.goto(backend.pageUrl('main', '#/'));
    await main.locator('[data-view="main"]').waitFor();
  });

  afterAll(async () => {
    await browser?.close();
    await backend?.close();
    await nginx?.close();
  });

  // Types the address in Add URL; the pending capture the back end made of it.
  async function addUrl(url: string): Promise<PendingCapture> {
    const page = await browser.newPage();
    await page.goto(backend.pageUrl('addurl', '#addurl'));
    const field = page.getByLabel('Download address');
    await field.waitFor();
    await field.fill(url);
    await field.press('Enter');
    let found: PendingCapture | undefined;
    await expect.poll(async () => {
      const boot = (await invokeIn(main, 'bootstrap')) as { captures: PendingCapture[] };
      found = boot.captures.find((c) => c.url === url);
      return found !== undefined;
    }, { timeout: 30_000 }).toBe(true);
    await page.close();
    return found!;
  }

  async function captureWindow(capture: PendingCapture): Promise<Page> {
    const page = await browser.newPage();
    await page.setViewportSize({ width: 640, height: 600 });
    await page.goto(backend.pageUrl(`capture-${capture.id}`, `#capture/${capture.id}`));
    await page.locator('[data-view="capture"]').waitFor();
    return page;
  }

  test('Add URL, then Download file with the probed size and Resumable; Start download completes with the same bytes', async () => {
    const capture = await addUrl(nginx.url('/data.bin'));
    const page = await captureWindow(capture);
    await expect.poll(() => page.locator('.capture-badge').first().textContent(), { timeout: 30_000 }).toBe('Resumable');
    expect(await page.locator('.capture-card__figure').textContent()).toBe('3.0 MB');
    const out = join(backend.work, 'out');
    await page.getByLabel('Save folder').fill(out);
    await page.getByRole('button', { name: 'Start download' }).click();

    const row = main.locator('[data-row-id]').filter({ hasText: 'data.bin' });
    await row.waitFor({ timeout: 30_000 });
    await expect.poll(() => row.getAttribute('data-status'), { timeout: 60_000 }).toBe('completed');
    const saved = await readFile(join(out, 'data.bin'));
    expect(createHash('sha256').update(saved).digest('hex')).toBe(createHash('sha256').update(bytes).digest('hex'));
    await page.close();
  });

  test('an address behind a login shows the login box; Retry with the login makes it resumable and the download gets the file', async () => {
    const capture = await addUrl(nginx.url('/private/data.bin'));
    const page = await captureWindow(capture);
    const box = page.locator('.capture-box--auth');
    await box.waitFor({ timeout: 30_000 });
    await box.getByLabel('User name').fill(privateLogin.username);
    await box.getByLabel('Password').fill(privateLogin.password);
    await page.getByRole('button', { name: 'Retry' }).click();
    await expect.poll(() => page.locator('.capture-badge').first().textContent(), { timeout: 30_000 }).toBe('Resumable');
    // The box keeps the login, which goes with the decision.
    expect(await box.getByLabel('User name').inputValue()).toBe(privateLogin.username);
    const out = join(backend.work, 'private');
    await page.getByLabel('Save folder').fill(out);
    await page.getByRole('button', { name: 'Start download' }).click();
    await expect.poll(async () => {
      try {
        return createHash('sha256').update(await readFile(join(out, 'data.bin'))).digest('hex');
      } catch {
        return '';
      }
    }, { timeout: 60_000 }).toBe(createHash('sha256').update(bytes).digest('hex'));
    await page.close();
  });
});
