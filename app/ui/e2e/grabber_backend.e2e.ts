// The site grabber sheet against the real back end through the program's test bridge, crawling a
// small site on nginx: a new project's figures and last files, its results with their sizes, the
// chosen files downloaded into the site's folders, the stored results on reopening, and a crawl
// stopped while it reads a slow page. Writes e2e/screenshots/grabber-backend-results.png.

import { mkdir, stat, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { programPath, type Backend } from './support/backend';
import { withBackendAndNginx } from './support/backend_suite';
import type { OpenBrowser } from './support/chromium';
import { settledDialog } from './support/dialog';
import type { Nginx } from './support/nginx';
import { uiDir } from './support/page_server';

const bound = { timeout: 60_000 };

async function writeSite(root: string): Promise<void> {
  const files: Record<string, string | number> = {
    'site/index.html': '<html><body><a href="a.jpg">a</a> <a href="b.png">b</a> <a href="guide.pdf">pdf</a> <a href="sub/more.html">more</a></body></html>',
    'site/sub/more.html': '<html><body><a href="c.jpg">c</a> <a href="notes.txt">notes</a></body></html>',
    'site/a.jpg': 2048, 'site/b.png': 3072, 'site/guide.pdf': 4096, 'site/sub/c.jpg': 1024, 'site/sub/notes.txt': 512,
    // Read at the slow rate: a crawl that starts here runs for seconds.
    'slowsite/index.html': `<html><body><a href="x.jpg">x</a>${' '.repeat(6 * 1024 * 1024)}</body></html>`,
  };
  for (const [path, content] of Object.entries(files)) {
    const full = join(root, path);
    await mkdir(join(full, '..'), { recursive: true });
    await writeFile(full, typeof content === 'number' ? Buffer.alloc(content, 7) : content);
  }
}

async function openSheet(page: Page, projectId?: string) {
  await page.evaluate((id) => window.__vanduUiStore!.getState().openSheet({ kind: 'grabber', projectId: id }), projectId);
  return settledDialog(page);
}

async function startCrawl(page: Page, startUrl: string, documents: boolean) {
  const dialog = await openSheet(page);
  await dialog.getByPlaceholder('https://example.com/gallery/').fill(startUrl);
  await dialog.getByRole('button', { name: 'Next: rules' }).click();
  if (documents) await dialog.getByRole('button', { name: 'Documents', exact: true }).click();
  await dialog.getByRole('tab', { name: 'Same host' }).click();
  await dialog.getByRole('button', { name: 'Start crawl' }).click();
  return dialog;
}

describe.skipIf(!programPath)('the grabber sheet against the real back end', () => {
  let backend: Backend, browser: OpenBrowser, nginx: Nginx;
  withBackendAndNginx('1m', (parts) => ({ backend, browser, nginx } = parts));

  const mainPage = async () => {
    await writeSite(nginx.root);
    const page = await browser.newPage();
    await page.setViewportSize({ width: 1180, height: 800 });
    await page.goto(backend.pageUrl('main', '#/'));
    await page.locator('[data-view="main"]').waitFor();
    return page;
  };

  test('a crawl finds the files with their sizes; the chosen ones download into the site\'s folders; reopening shows them', async () => {
    const page = await mainPage();
    const dialog = await startCrawl(page, nginx.url('/site/index.html'), true);
    await page.locator('.toast', { hasText: 'Crawl finished' }).waitFor(bound);
    expect(await page.locator('.toast', { hasText: 'Crawl finished' }).count()).toBe(1);
    expect(await page.locator('.toast .toast__body').first().textContent()).toBe('5 files on 2 pages');
    await expect.poll(() => dialog.locator('.grab-summary').textContent(), bound).toBe('5 selected · 10.5 KB');
    await dialog.getByRole('button', { name: 'Crawl', exact: true }).click();
    expect(await dialog.locator('.grab-figure__value').nth(2).textContent()).toBe('5');
    expect((await dialog.locator('.grab-latest__name').allTextContents()).sort()).toEqual(['a.jpg', 'b.png', 'c.jpg', 'guide.pdf', 'notes.txt']);
    await dialog.getByRole('button', { name: 'Review 5 files' }).click();

    await dialog.getByRole('tab', { name: 'Images 3' }).click();
    await dialog.getByLabel('Filter results').fill('c.');
    await dialog.getByRole('checkbox', { name: 'Select all shown' }).click();
    await dialog.getByLabel('Filter results').fill('');
    await dialog.getByRole('tab', { name: 'All 5' }).click();
    const out = join(backend.work, 'grabbed');
    await dialog.getByLabel('Save folder').fill(out);
    await dialog.getByText('Keep the site’s folder structure').click();
    expect(await dialog.locator('.grab-summary').textContent()).toBe('4 selected · 9.5 KB');
    await page.mouse.move(5, 5);
    await page.screenshot({ path: join(uiDir, 'e2e', 'screenshots', 'grabber-backend-results.png') });
    await dialog.getByRole('button', { name: 'Download selected' }).click();
    await page.locator('.toast', { hasText: '4 downloads added' }).waitFor(bound);
    await dialog.waitFor({ state: 'detached' });
    const projectId = await page.evaluate(() => window.__vanduItemStore!.getState().grabberProjects.at(-1)!.id);
    await expect.poll(() => page.evaluate(() => window.__vanduItemStore!.getState().view)).toEqual({ kind: 'grabber', id: projectId });

    const host = new URL(nginx.url('/')).hostname;
    for (const [path, size] of [['site/a.jpg', 2048], ['site/b.png', 3072], ['site/guide.pdf', 4096], ['site/sub/notes.txt', 512]] as const) {
      await expect.poll(() => stat(join(out, host, path)).then((s) => s.size, () => -1), bound).toBe(size);
    }
    await expect.poll(() => stat(join(out, host, 'site/sub/c.jpg')).then(() => true, () => false)).toBe(false);

    const reopened = await openSheet(page, projectId);
    expect(await reopened.locator('.grab-summary').textContent()).toBe('5 selected · 10.5 KB');
    expect(await reopened.locator('.grab-row__size').allTextContents()).toContain('4.0 KB');
    await page.close();
  });

  test('"Stop crawl" while a slow page is read gives "Crawl stopped"', async () => {
    const page = await mainPage();
    const dialog = await startCrawl(page, nginx.url('/slow/slowsite/index.html'), false);
    await dialog.getByRole('button', { name: 'Stop crawl' }).click();
    await page.locator('.toast', { hasText: 'Crawl stopped' }).waitFor(bound);
    await dialog.getByRole('checkbox', { name: 'Select all shown' }).waitFor(bound);
    await page.close();
  });
});
