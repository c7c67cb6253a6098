// The settings sheet against the real back end through the program's test bridge: a change made
// in one page reaches another by "settingsChanged"; "Launch at startup" removes and writes the
// log-in entry in the program's own configuration folder; a patch the back end refuses leaves
// every switch at its stored state.

import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { programPath, startBackend, type Backend } from './support/backend';
import { openBrowser } from './support/chromium';
import { settledDialog } from './support/dialog';

describe.skipIf(!programPath)('the settings sheet against the real back end', () => {
  let backend: Backend;
  let browser: Awaited<ReturnType<typeof openBrowser>>;
  const entry = () => join(backend.work, 'config', 'autostart', 'vandu.desktop');

  beforeAll(async () => {
    [backend, browser] = await Promise.all([startBackend((work) => ({ XDG_CONFIG_HOME: join(work, 'config') })), openBrowser()]);
  });

  afterAll(async () => {
    await browser?.close();
    await backend?.close();
  });

  async function openSettings(page: Page, section: string) {
    await page.goto(backend.pageUrl('main', '#/'));
    await page.locator('.sidebar').waitFor();
    await page.evaluate((s) => window.__vanduUiStore!.getState().openSheet({ kind: 'settings', section: s }), section);
    await settledDialog(page);
  }
  const state = (page: Page, name: string) => page.getByRole('switch', { name }).getAttribute('aria-checked');

  test('a switch turned in one page shows turned in a second page', async () => {
    const context = await browser.browser.newContext({ viewport: { width: 1280, height: 820 } });
    const [one, two] = [await context.newPage(), await context.newPage()];
    await openSettings(one, 'general');
    await openSettings(two, 'general');
    expect([await state(one, 'Start minimized'), await state(two, 'Start minimized')]).toEqual(['false', 'false']);
    await one.getByRole('switch', { name: 'Start minimized' }).click();
    await expect.poll(() => state(one, 'Start minimized')).toBe('true');
    await expect.poll(() => state(two, 'Start minimized')).toBe('true');
    await context.close();
  });

  test('"Launch at startup" off, on and off removes, writes and removes the log-in entry', async () => {
    const page = await browser.newPage();
    await openSettings(page, 'general');
    const turn = async (to: string) => {
      await page.getByRole('switch', { name: 'Launch at startup' }).click();
      await expect.poll(() => state(page, 'Launch at startup')).toBe(to);
    };
    expect(await state(page, 'Launch at startup')).toBe('true');
    await turn('false');
    expect(existsSync(entry())).toBe(false);
    await turn('true');
    expect(readFileSync(entry(), 'utf8')).toMatch(/^Exec=.* --background$/m);
    await turn('false');
    expect(existsSync(entry())).toBe(false);
    expect(await page.locator('.toast').count()).toBe(0);
    await page.close();
  });

  test('a patch the back end refuses shows "Could not save settings" and changes no switch', async () => {
    const page = await browser.newPage();
    await openSettings(page, 'general');
    const switches = page.getByRole('dialog').getByRole('switch');
    const before = await switches.evaluateAll((all) => all.map((s) => s.getAttribute('aria-checked')));
    const answer = await page.evaluate(() => window.__vanduSaveSettings!({ downloads: { maxRetries: -1 } }).then((s) => s ?? null));
    expect(answer).toBeNull();
    await page.locator('.toast', { hasText: 'Could not save settings' }).waitFor({ timeout: 30_000 });
    expect(await page.locator('.toast__body').textContent()).toContain('invalid settings');
    expect(await switches.evaluateAll((all) => all.map((s) => s.getAttribute('aria-checked')))).toEqual(before);
    expect(await page.evaluate(() => window.__vanduItemStore!.getState().settings!.downloads.maxRetries)).toBe(20);
    await page.close();
  });
});
