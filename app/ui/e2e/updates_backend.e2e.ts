// The Updates view against the real back end through the program's test bridge: a copy of the
// program that may update itself (its packaging marker says "RUN") with a local feed signed with
// the test's own key offering 1.0.8, 1.0.9 and 1.1.0. The banner announces 1.1.0, the settings
// section lists the builds with 1.0.9 installed and 1.0.8 to roll back to, and "Restart & update"
// while a download runs offers to install when it is done. Writes e2e/screenshots/update-banner.png
// and update-section.png (not committed).

import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { open } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { invokeIn, programPath, startBackend, type Backend } from './support/backend';
import { openBrowser } from './support/chromium';
import { settledDialog } from './support/dialog';
import { startNginx, type Nginx } from './support/nginx';
import { uiDir } from './support/page_server';

const bundleTool = process.env.VANDU_BUNDLE ?? (programPath ? join(dirname(programPath), '../../tools/vandu-bundle/vandu-bundle') : '');
const minisign = '/usr/bin/minisign';
const shots = join(uiDir, 'e2e', 'screenshots');

// A feed folder whose packages are signed with a key made here; the public key's file.
function signedFeed(work: string): { feed: string; key: string } {
  const feed = join(work, 'feed');
  mkdirSync(feed, { recursive: true });
  const key = join(work, 'key.pub');
  execFileSync(minisign, ['-G', '-W', '-f', '-p', key, '-s', join(work, 'key.sec')], { stdio: 'ignore' });
  const manifest = (version: string, notes: string) => {
    const file = `vandu-${version}-linux-x86_64.run`;
    writeFileSync(join(feed, file), `#!/bin/sh\nexit 0\n# ${version}\n`);
    execFileSync(minisign, ['-S', '-s', join(work, 'key.sec'), '-m', join(feed, file), '-x', join(work, 'sig')], { stdio: 'ignore' });
    const signature = Buffer.from(execFileSync('cat', [join(work, 'sig')])).toString('base64');
    return { version, notes, platforms: { 'linux-x86_64': { url: `https://downloads.example/${file}`, signature } } };
  };
  writeFileSync(join(feed, 'releases.json'), JSON.stringify([manifest('1.0.8', 'The previous release'), manifest('1.0.9', 'This release')]));
  writeFileSync(join(feed, 'latest.json'), JSON.stringify(manifest('1.1.0', 'Faster starts')));
  return { feed, key };
}

describe.skipIf(!programPath || !existsSync(bundleTool) || !existsSync(minisign))('the Updates view against the real back end', () => {
  let backend: Backend;
  let browser: Awaited<ReturnType<typeof openBrowser>>;
  let nginx: Nginx;
  let work: string;
  let feed: string;

  beforeAll(async () => {
    mkdirSync(shots, { recursive: true });
    work = mkdtempSync(join(tmpdir(), 'vandu-e2e-updates-'));
    const signed = signedFeed(work);
    feed = signed.feed;
    // A copy of the program packaged as the bundle: it may update itself.
    mkdirSync(join(work, 'install', 'bin'), { recursive: true });
    const program = join(work, 'install', 'bin', 'vandu');
    copyFileSync(programPath, program);
    execFileSync(bundleTool, ['mark', program], { stdio: 'ignore' });
    [backend, browser, nginx] = await Promise.all([
      startBackend(() => ({}), program, ['--update-key', signed.key]), openBrowser(), startNginx('64k'),
    ]);
    const file = await open(join(nginx.root, 'long.bin'), 'w');
    await file.truncate(64 * 1024 * 1024);
    await file.close();
  }, 120_000);

  afterAll(async () => {
    await browser?.close();
    await backend?.close();
    await nginx?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  // The main page with the feed set; the banner's first check comes 5 s after it shows.
  async function mainPage(): Promise<Page> {
    const page = await browser.browser.newPage({ viewport: { width: 1200, height: 760 } });
    await page.goto(backend.pageUrl('main', '#/'));
    await page.locator('.sidebar').waitFor();
    await invokeIn(page, 'set_update_config', { channel: 'stable', stableFeed: feed });
    await page.reload();
    await page.locator('.sidebar').waitFor();
    return page;
  }

  test('the banner announces 1.1.0 over the running 1.0.9', async () => {
    const page = await mainPage();
    const banner = page.locator('[data-region="update-banner"]');
    await banner.getByText('Vandu 1.1.0 is ready.').waitFor({ timeout: 60_000 });
    expect(await banner.textContent()).toContain('You have 1.0.9.');
    expect(await banner.getByRole('button', { name: 'Restart & update' }).count()).toBe(1);
    await page.screenshot({ path: join(shots, 'update-banner.png'), clip: { x: 0, y: 0, width: 1200, height: 260 } });
    await page.close();
  }, 120_000);

  test('"Show all builds" marks 1.0.9 installed and offers a roll-back to 1.0.8', async () => {
    const page = await mainPage();
    await page.evaluate(() => window.__vanduUiStore!.getState().openSheet({ kind: 'settings', section: 'updates' }));
    const sheet = await settledDialog(page);
    await sheet.getByText('Installed version').waitFor();
    await sheet.getByRole('button', { name: 'Show all builds' }).click();
    const rows = sheet.locator('.group').filter({ hasText: 'Available builds' }).locator('.srow');
    await expect.poll(() => rows.count()).toBe(3);
    const row = (version: string) => rows.filter({ hasText: `Vandu ${version}` });
    expect(await row('1.1.0').getByRole('button', { name: 'Install' }).count()).toBe(1);
    expect(await row('1.0.9').locator('.sbadge').textContent()).toBe('Installed');
    expect(await row('1.0.8').getByRole('button', { name: 'Roll back to this' }).count()).toBe(1);
    expect(await row('1.0.8').textContent()).toContain('The previous release');
    await sheet.getByText('No updates installed yet.').waitFor();
    await page.screenshot({ path: join(shots, 'update-section.png') });
    await page.close();
  }, 120_000);

  test('"Restart & update" while a download runs offers to install when it is done', async () => {
    const page = await mainPage();
    const list = join(work, 'long.json');
    writeFileSync(list, JSON.stringify({ items: [{ url: nginx.url('/slow/long.bin'), saveDir: join(work, 'out') }] }));
    await invokeIn(page, 'import_list', { path: list });
    await expect.poll(() => page.evaluate(() => Object.keys(window.__vanduItemStore!.getState().items).length)).toBe(1);
    const ids = await page.evaluate(() => Object.keys(window.__vanduItemStore!.getState().items));
    await invokeIn(page, 'start_items', { ids });
    await expect.poll(() => page.evaluate(() =>
      Object.values(window.__vanduItemStore!.getState().items).map((i) => (i as { status: string }).status).join(',')),
    { timeout: 30_000 }).toMatch(/^(connecting|downloading)$/);
    const banner = page.locator('[data-region="update-banner"]');
    await banner.getByRole('button', { name: 'Restart & update' }).click({ timeout: 60_000 });
    const toast = page.locator('.toast').filter({ hasText: '1 download is running' });
    await toast.waitFor();
    await toast.getByRole('button', { name: 'Install when done' }).click();
    await banner.getByText('Installs when your downloads finish.').waitFor();
    await page.screenshot({ path: join(shots, 'update-banner-waiting.png'), clip: { x: 0, y: 0, width: 1200, height: 260 } });
    await page.close();
  }, 150_000);
});
