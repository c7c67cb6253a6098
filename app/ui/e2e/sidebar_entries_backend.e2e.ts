// The sidebar's and the toolbar's entries of the views beside the download list, against the real
// back end through the program's test bridge: "AI models" opens the model window, the toolbar's
// "Site grabber" the grabber sheet, and a project crawled on nginx stands under "Grabber" with its
// count, lists its downloads in its view and goes with "Delete project". Writes
// e2e/screenshots/main-entries-{expanded,collapsed,compact-toolbar}.png (not committed).

import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { invokeIn, programPath, type Backend } from './support/backend';
import { withBackendAndNginx } from './support/backend_suite';
import type { OpenBrowser } from './support/chromium';
import { settledDialog } from './support/dialog';
import type { Nginx } from './support/nginx';
import { uiDir } from './support/page_server';
import { followWindows, type BridgeWindows } from '../../../testing/gui/bridge_windows.mjs';

const bound = { timeout: 60_000 };
const shots = join(uiDir, 'e2e', 'screenshots');

async function writeGallery(root: string): Promise<void> {
  const files: Record<string, string | number> = {
    'gallery/index.html': '<html><body><a href="a.jpg">a</a> <a href="b.png">b</a> <a href="c.jpg">c</a></body></html>',
    'gallery/a.jpg': 2048, 'gallery/b.png': 1024, 'gallery/c.jpg': 512,
  };
  for (const [path, content] of Object.entries(files)) {
    const full = join(root, path);
    await mkdir(join(full, '..'), { recursive: true });
    await writeFile(full, typeof content === 'number' ? Buffer.alloc(content, 5) : content);
  }
}

describe.skipIf(!programPath)('the sidebar\'s and the toolbar\'s view entries against the real back end', () => {
  let backend: Backend, browser: OpenBrowser, nginx: Nginx;
  withBackendAndNginx('1m', (parts) => ({ backend, browser, nginx } = parts));

  const mainPage = async () => {
    const page = await browser.newPage();
    await page.setViewportSize({ width: 1180, height: 800 });
    await page.goto(backend.pageUrl('main', '#/'));
    await page.locator('.sidebar [data-view="all/"]').waitFor();
    return page;
  };
  const projectEntries = (page: Page) => page.locator('.sidebar .side-item[data-view^="grabber/"]');
  // Runs the click, waits for the model window's page to show its frame, and closes the window
  // again, so that the next test sees it open anew.
  const opensModelWindow = async (windows: BridgeWindows, click: () => Promise<void>) => {
    const before = windows.frames.length;
    await click();
    await windows.until((f, i) => i >= before && f.window === 'opened' && f.label === 'model' && f.route === '/model', { limit: 30_000 });
    const model = await windows.page('model');
    await model.locator('[data-frame="model"]').waitFor(bound);
    const shown = windows.frames.length;
    // The page goes with its window, so the answer is not awaited.
    await model.evaluate(() => void window.__vanduInvoke!('plugin:window|close').catch(() => {}));
    await windows.until((f, i) => i >= shown && f.window === 'closed' && f.label === 'model', { limit: 30_000 });
  };

  test('"AI models" opens the model window', async () => {
    const page = await mainPage();
    const windows = await followWindows(browser.browser, { url: backend.origin, token: backend.token });
    const models = page.locator('.sidebar [data-entry="models"]');
    expect(await models.getAttribute('data-tip')).toBe('Download a model from Hugging Face');
    await opensModelWindow(windows, () => models.click());
    expect(await page.locator('.toast').count()).toBe(0);
    await windows.close();
    await page.close();
  });

  test('the toolbar\'s "Site grabber" opens the grabber sheet on a new project', async () => {
    const page = await mainPage();
    await page.getByRole('toolbar', { name: 'Download actions' }).getByRole('button', { name: 'Site grabber' }).click();
    const dialog = await settledDialog(page);
    await dialog.getByPlaceholder('https://example.com/gallery/').waitFor();
    expect(await page.evaluate(() => window.__vanduUiStore!.getState().sheet)).toEqual({ kind: 'grabber' });
    await page.close();
  });

  test('a project crawled on nginx stands under "Grabber" with its count, its view lists its downloads, "Delete project" removes it', async () => {
    await writeGallery(nginx.root);
    const page = await mainPage();
    expect(await projectEntries(page).count()).toBe(0);
    await page.getByRole('button', { name: 'New grabber project' }).click();
    const dialog = await settledDialog(page);
    await dialog.getByPlaceholder('https://example.com/gallery/').fill(nginx.url('/gallery/index.html'));
    await dialog.getByRole('button', { name: 'Next: rules' }).click();
    await dialog.getByRole('tab', { name: 'Same host' }).click();
    await dialog.getByRole('button', { name: 'Start crawl' }).click();
    await page.locator('.toast', { hasText: 'Crawl finished' }).waitFor(bound);

    const entry = projectEntries(page);
    await expect.poll(() => entry.locator('.side-item__count').textContent(), bound).toBe('3');
    const [project] = (await invokeIn(page, 'grabber_projects')) as { id: string; name: string }[];
    expect(await entry.getAttribute('data-view')).toBe(`grabber/${project!.id}`);
    expect(await entry.locator('.side-item__label').textContent()).toBe(project!.name);

    await dialog.getByLabel('Save folder').fill(join(backend.work, 'grabbed'));
    await dialog.getByRole('button', { name: 'Download selected' }).click();
    await dialog.waitFor({ state: 'detached', ...bound });
    // The project's view, current in the sidebar, lists the three downloads.
    await expect.poll(() => entry.getAttribute('aria-current')).toBe('page');
    await expect.poll(() => page.locator('.table .row').count(), bound).toBe(3);
    expect((await page.locator('.table .row .cell-name__file').allTextContents()).sort()).toEqual(['a.jpg', 'b.png', 'c.jpg']);
    await page.locator('.cell-name__file', { hasText: 'c.jpg' }).waitFor();

    await page.mouse.move(600, 400);
    await page.evaluate(() => document.fonts.ready.then(() => undefined));
    await page.screenshot({ path: join(shots, 'main-entries-expanded.png'), animations: 'disabled' });
    await page.getByRole('button', { name: 'Collapse sidebar' }).click();
    await page.getByRole('button', { name: 'Expand sidebar' }).waitFor();
    expect(await entry.getAttribute('aria-label')).toBe(project!.name);
    expect(await page.locator('.sidebar [data-entry="models"]').getAttribute('data-tip')).toBe('AI models');
    await page.screenshot({ path: join(shots, 'main-entries-collapsed.png'), animations: 'disabled' });
    await page.getByRole('button', { name: 'Expand sidebar' }).click();
    await page.getByRole('button', { name: 'Collapse sidebar' }).waitFor();

    await entry.click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Delete project' }).click();
    await expect.poll(() => projectEntries(page).count(), bound).toBe(0);
    expect(await invokeIn(page, 'grabber_projects')).toEqual([]);
    // The view stays as it was, now with its project gone.
    expect(await page.evaluate(() => window.__vanduItemStore!.getState().view)).toEqual({ kind: 'grabber', id: project!.id });
    expect(await page.locator('.toast--error').count()).toBe(0);
    await page.close();
  });

  test('compact view: the toolbar\'s Hugging Face button opens the model window', async () => {
    const page = await mainPage();
    const windows = await followWindows(browser.browser, { url: backend.origin, token: backend.token });
    const toolbar = page.getByRole('toolbar', { name: 'Download actions' });
    expect(await toolbar.getByRole('button', { name: 'Download a model from Hugging Face' }).count()).toBe(0);
    await invokeIn(page, 'update_settings', { patch: { appearance: { compactView: true } } });
    const model = toolbar.getByRole('button', { name: 'Download a model from Hugging Face' });
    await model.waitFor(bound);
    await page.setViewportSize({ width: 900, height: 400 });
    await page.mouse.move(5, 300);
    await page.evaluate(() => document.fonts.ready.then(() => undefined));
    await page.screenshot({ path: join(shots, 'main-entries-compact-toolbar.png'), animations: 'disabled' });
    await opensModelWindow(windows, () => model.click());
    await invokeIn(page, 'update_settings', { patch: { appearance: { compactView: false } } });
    await windows.close();
    await page.close();
  });
});
