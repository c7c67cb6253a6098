// The sidebar and the category editor against the real back end through the program's test
// bridge: a category made in one page reaches another page's sidebar by "categoriesChanged", and
// starting an empty queue announces its end with no error.

import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { programPath, startBackend, type Backend } from './support/backend';
import { openBrowser } from './support/chromium';
import { settledDialog } from './support/dialog';

describe.skipIf(!programPath)('the sidebar against the real back end', () => {
  let backend: Backend;
  let browser: Awaited<ReturnType<typeof openBrowser>>;

  beforeAll(async () => {
    [backend, browser] = await Promise.all([startBackend(), openBrowser()]);
  });

  afterAll(async () => {
    await browser?.close();
    await backend?.close();
  });

  test('"New category" saved in one page appears in a second page\'s sidebar', async () => {
    const context = await browser.browser.newContext({ viewport: { width: 1180, height: 720 } });
    const [one, two] = [await context.newPage(), await context.newPage()];
    for (const page of [one, two]) {
      await page.goto(backend.pageUrl('main', '#/'));
      await page.locator('.sidebar [data-view="all/"]').waitFor();
    }
    await one.getByRole('button', { name: 'New category' }).click();
    await settledDialog(one);
    await one.getByLabel('Category name').fill('Fonts');
    await one.getByLabel('Extensions').fill('.TTF otf');
    await one.getByRole('button', { name: 'Create category' }).click();
    // Saved first (the page that made it shows it), then announced to the other page.
    await one.locator('.side-item[data-view="category/fonts"]').waitFor({ timeout: 30_000 });
    await two.locator('.side-item[data-view="category/fonts"]').waitFor({ timeout: 30_000 });
    await context.close();
  });

  test('"Start queue" on an empty queue announces "Main queue finished" and no error', async () => {
    const page = await browser.newPage();
    await page.setViewportSize({ width: 1180, height: 720 });
    await page.goto(backend.pageUrl('main', '#/'));
    await page.locator('.sidebar [data-view="queue/main"]').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Start queue' }).click();
    await page.locator('.toast', { hasText: 'Main queue finished' }).waitFor({ timeout: 30_000 });
    expect(await page.locator('.toast', { hasText: 'Something went wrong' }).count()).toBe(0);
    await page.close();
  });
});
