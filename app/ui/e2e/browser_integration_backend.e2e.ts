// The browser integration page against the real back end: the program and its native host side
// by side in a folder of the test's own, a home holding a Chrome profile, and the manifest link
// the start-up registration wrote removed again: Chrome needs a repair, and "Repair" writes the
// link back.

import { mkdirSync, writeFileSync } from 'node:fs';
import { copyFile, link, mkdtemp, rm, stat, unlink } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { programPath, startBackend, type Backend } from './support/backend';
import { openBrowser } from './support/chromium';
import { settledDialog } from './support/dialog';

const hostPath = process.env.VANDU_HOST_BIN ?? '';

// A hard link where the file system allows one, else a copy.
const place = (from: string, to: string) => link(from, to).catch(() => copyFile(from, to));
const exists = (path: string) => stat(path).then(() => true, () => false);

describe.skipIf(!programPath || !hostPath)('browser integration against the real back end', () => {
  let backend: Backend;
  let browser: Awaited<ReturnType<typeof openBrowser>>;
  let bin = '';
  const chromeKey = () => join(backend.work, 'home', '.config', 'google-chrome', 'NativeMessagingHosts', 'com.quorvale.vandu.json');

  beforeAll(async () => {
    bin = await mkdtemp(join(tmpdir(), 'vandu-e2e-bin-'));
    await place(programPath, join(bin, 'vandu'));
    await place(hostPath, join(bin, 'vandu-native-host'));
    // Chrome's profile, made before the program starts.
    const profile = (work: string) => {
      mkdirSync(join(work, 'home', '.config', 'google-chrome'), { recursive: true });
      writeFileSync(join(work, 'home', '.config', 'google-chrome', 'Local State'), '{}');
      return {};
    };
    [backend, browser] = await Promise.all([startBackend(profile, join(bin, 'vandu')), openBrowser()]);
  });

  afterAll(async () => {
    await browser?.close();
    await backend?.close();
    if (bin) await rm(bin, { recursive: true, force: true });
  });

  async function openSection(page: Page) {
    await page.goto(backend.pageUrl('main', '#/'));
    await page.locator('.sidebar').waitFor();
    await page.evaluate(() => window.__vanduUiStore!.getState().openSheet({ kind: 'settings', section: 'browser' }));
    await settledDialog(page);
  }

  test('Chrome without its link needs a repair; "Repair" writes it again and the row reads ready', async () => {
    // The start-up registration runs on its own thread: its link is waited for, then removed.
    await expect.poll(() => exists(chromeKey()), { timeout: 60_000 }).toBe(true);
    await unlink(chromeKey());
    const page = await (await browser.browser.newContext({ viewport: { width: 1280, height: 860 } })).newPage();
    await openSection(page);
    const chrome = page.locator('[data-browser-row="chrome"]');
    await expect.poll(() => chrome.locator('.brow__line').textContent(), { timeout: 30_000 }).toBe('Not registered');
    expect(await chrome.locator('.sbadge').textContent()).toContain('Needs repair');
    await page.getByRole('button', { name: 'Repair' }).click();
    await expect.poll(() => chrome.locator('.sbadge').textContent(), { timeout: 30_000 }).toContain('Ready');
    expect(await chrome.locator('.brow__line').textContent()).toBe('Native messaging host registered');
    await expect.poll(() => page.locator('.toast--success').textContent()).toContain('Browser integration repaired');
    expect(await exists(chromeKey())).toBe(true);
    await page.context().close();
  });
});
