// The download list against the real back end through the program's test bridge: a download
// served slowly by nginx shows rising progress, pauses and resumes from its offset by Space,
// goes to the trash by Delete and comes back by Restore.

import { open } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, expect, test } from 'vitest';
import { invokeIn, programPath, type Backend } from './support/backend';
import { withBackendAndNginx } from './support/backend_suite';
import type { OpenBrowser } from './support/chromium';
import { requestsSince, type Nginx } from './support/nginx';

describe.skipIf(!programPath)('the download list against the real back end', () => {
  let backend: Backend, browser: OpenBrowser, nginx: Nginx;
  withBackendAndNginx('2m', (parts) => ({ backend, browser, nginx } = parts));

  test('progress rises, Space pauses and resumes from the offset, Delete trashes and Restore brings it back', async () => {
    // 200 MiB of zeros without writing them.
    const file = await open(join(nginx.root, 'large.bin'), 'w');
    await file.truncate(200 * 1024 * 1024);
    await file.close();
    const page = await browser.newPage();
    await page.setViewportSize({ width: 1200, height: 760 });
    await page.goto(backend.pageUrl('main', '#/'));
    await page.locator('[data-view="main"]').waitFor();
    await invokeIn(page, 'update_settings', { patch: { general: { confirmDelete: false, useTrash: true } } });
    const list = join(backend.work, 'large.json');
    const { writeFile } = await import('node:fs/promises');
    await writeFile(list, JSON.stringify({ items: [{ url: nginx.url('/slow/large.bin'), saveDir: join(backend.work, 'out') }] }));
    await invokeIn(page, 'import_list', { path: list });

    const row = page.locator('[data-row-id]').filter({ hasText: 'large.bin' });
    await row.waitFor();
    const bar = row.getByRole('progressbar');
    await row.locator('.cell--name').click();
    await page.keyboard.press('Space');
    await expect.poll(() => bar.getAttribute('aria-valuenow').then(Number), { timeout: 60_000 }).toBeGreaterThan(0);
    await expect.poll(() => row.locator('.cell--speed').textContent(), { timeout: 60_000 }).toMatch(/\/s$/);

    await page.keyboard.press('Space');
    await expect.poll(() => row.getAttribute('data-status'), { timeout: 60_000 }).toBe('paused');
    const pausedAt = Number(await row.evaluate((el) => el.getAttribute('data-row-id')).then((id) =>
      page.evaluate((i) => window.__vanduItemStore!.getState().items[i!]!.downloaded, id)));
    expect(pausedAt).toBeGreaterThan(0);
    // Whole milliseconds, as nginx logs them; the pause's cut requests began before.
    const resumedAt = Math.floor(Date.now());
    await page.keyboard.press('Space');
    // The requests after the pause ask from where the download stopped, not from 0.
    const offsetsSinceResume = async () => requestsSince(await nginx.log(), resumedAt)
      .flatMap((line) => [...line.matchAll(/range=bytes=(\d+)-/g)].map((m) => Number(m[1])));
    await expect.poll(offsetsSinceResume, { timeout: 60_000 }).toContainEqual(expect.any(Number));
    expect((await offsetsSinceResume()).every((o) => o > 0)).toBe(true);
    // Running again (a retry on the way counts: the slow server may keep a busy machine waiting).
    await expect.poll(() => row.getAttribute('data-status'), { timeout: 60_000 }).toMatch(/downloading|connecting|retrying/);

    await page.keyboard.press('Delete');
    await expect.poll(() => row.count(), { timeout: 60_000 }).toBe(0);
    await page.locator('.sidebar [data-view="trash/"]').click();
    const trashed = page.locator('[data-row-id]').filter({ hasText: 'large.bin' });
    await trashed.locator('.cell--name').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Restore' }).click();
    await expect.poll(() => page.locator('.toast').allTextContents(), { timeout: 60_000 })
      .toContainEqual(expect.stringContaining('Press Resume to continue where it stopped.'));
    await page.locator('.sidebar [data-view="all/"]').click();
    await expect.poll(() => page.locator('[data-row-id]').filter({ hasText: 'large.bin' }).count()).toBe(1);
    await page.close();
  });

  test('a refused connection shows "Retrying" with its reason and attempt in the row, its tooltip and the details pane', async () => {
    const page = await browser.newPage();
    await page.setViewportSize({ width: 1200, height: 760 });
    await page.goto(backend.pageUrl('main', '#/'));
    await page.locator('[data-view="main"]').waitFor();
    const { writeFile } = await import('node:fs/promises');
    const list = join(backend.work, 'refused.json');
    // Port 1 on loopback: nothing listens there, every connection is refused at once.
    await writeFile(list, JSON.stringify({ items: [{ url: 'http://127.0.0.1:1/refused.bin', saveDir: join(backend.work, 'out') }] }));
    await invokeIn(page, 'import_list', { path: list });
    const row = page.locator('[data-row-id]').filter({ hasText: 'refused.bin' });
    await row.waitFor();
    await row.locator('.cell--name').click();
    await page.keyboard.press('Space');
    await expect.poll(() => row.getAttribute('data-status'), { timeout: 60_000 }).toBe('retrying');
    const chip = row.locator('.status-chip');
    expect(await chip.locator('.status-chip__text').textContent()).toBe('Retrying');
    const said = /connection refused.* — attempt \d+ of \d+(, next in \d+ s)?$/;
    await expect.poll(() => chip.getAttribute('data-tip'), { timeout: 60_000 }).toMatch(said);
    await chip.hover();
    await expect.poll(() => page.locator('[role="tooltip"]').textContent(), { timeout: 30_000 }).toMatch(said);
    await page.getByRole('tab', { name: 'Info' }).click();
    await expect.poll(() => page.locator('.pane-info__row[data-field="Status"] dd').textContent(), { timeout: 60_000 }).toMatch(said);
    await page.screenshot({ path: 'e2e/screenshots/main-retrying.png' });
    await page.keyboard.press('Space');
    await page.close();
  });
});
