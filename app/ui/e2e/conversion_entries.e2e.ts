// The conversion entries outside the tools window, in the built pages on the mock: the item
// menu's "Convert to" and "Make smaller" submenus on a finished clip with a quick conversion
// followed by its toasts, and the completion window's "Convert" and "Make smaller" on a picture.
// Screenshots: e2e/screenshots/item-menu-{convert,shrink}.png, complete-window-media.png.

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import type { DownloadItem, MediaJob } from '../shell/records/generated';
import { afterGuide, mockCallArgs, mockCalls, openPage } from './support/open_page';
import { uiDir } from './support/page_server';
import { sampleItems } from './support/sample_items';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();
const shots = join(uiDir, 'e2e', 'screenshots');

const finished = (id: string, fileName: string, more: Partial<DownloadItem> = {}): DownloadItem => ({
  ...sampleItems(1)[0]!, id, fileName, saveDir: '/home/user/Downloads', size: 48_000_000, downloaded: 48_000_000, status: 'completed',
  category: fileName.endsWith('.mp4') ? 'video' : 'images', lastTryAt: 1_000_000, finishedAt: 1_010_000, ...more,
});
const shot = (page: Page, name: string) => {
  mkdirSync(shots, { recursive: true });
  return page.screenshot({ path: join(shots, name) });
};
// Waits until nothing but endless animations runs, so that a menu is where it will stay.
const settled = (page: Page) =>
  page.waitForFunction(() => document.getAnimations().every((a) => a.effect?.getComputedTiming().iterations === Infinity || a.playState !== 'running'));

describe('conversion entries', () => {
  test('the item menu of a finished clip: both submenus, and a quick MP3 followed to its toast', async () => {
    const page = await suite.browser.newPage();
    await page.setViewportSize({ width: 1100, height: 700 });
    const items = [finished('v1', 'holiday.mp4', { media: { duration: 95 } as DownloadItem['media'] }), finished('p1', 'photo.JPG')];
    await page.addInitScript((setup: unknown) => (window.__vanduMockSetup = setup as never), afterGuide({ items }) as unknown);
    await page.addInitScript(() => window.localStorage.setItem('nuvex.ui', '{"bottomOpen":false}'));
    await page.goto(`${suite.origin}/index.html#/`);
    const row = page.locator('[data-row-id="v1"] .cell--name');
    await row.waitFor();
    await settled(page);
    await row.click({ button: 'right' });
    const menus = page.getByRole('menu');
    await menus.first().waitFor();
    await menus.first().getByRole('menuitem', { name: 'Convert to' }).hover();
    await expect.poll(() => menus.count()).toBe(2);
    await settled(page);
    // A 95 s clip is too long for GIF.
    expect(await menus.nth(1).getByRole('menuitem').allTextContents()).toEqual(['MP3', 'WebM', 'More…']);
    await shot(page, 'item-menu-convert.png');
    await menus.first().getByRole('menuitem', { name: 'Make smaller' }).hover();
    await expect.poll(() => menus.nth(1).getByRole('menuitem').allTextContents())
      .toEqual(['Discord · 20 MB', 'E-mail · 25 MB', 'WhatsApp · 16 MB', 'Custom size…']);
    await settled(page);
    await shot(page, 'item-menu-shrink.png');
    await menus.nth(1).getByRole('menuitem', { name: 'WhatsApp · 16 MB' }).click();
    await expect.poll(() => mockCallArgs(page, 'open_tools'))
      .toEqual([{ request: { tab: 'shrink', paths: ['/home/user/Downloads/holiday.mp4'], preset: 'whatsapp' } }]);

    await row.click({ button: 'right' });
    await menus.first().getByRole('menuitem', { name: 'Convert to' }).hover();
    await menus.nth(1).getByRole('menuitem', { name: 'MP3' }).click();
    await expect.poll(() => mockCallArgs(page, 'media_start'))
      .toEqual([{ request: { op: 'convert', paths: ['/home/user/Downloads/holiday.mp4'], target: 'mp3' } }]);
    await page.locator('.toast', { hasText: 'Converting to MP3…' }).waitFor();
    const [job] = (await page.evaluate(() => window.__vanduInvoke!('media_jobs'))) as MediaJob[];
    await page.evaluate((j) => window.__vanduMock!.emit({ type: 'mediaJob', payload: j }),
      { ...job!, state: 'done', output: '/home/user/Downloads/holiday.mp3' } as unknown);
    const done = page.locator('.toast', { hasText: 'Converted to MP3' });
    await done.getByRole('button', { name: 'Show in folder' }).click();
    await expect.poll(() => mockCallArgs(page, 'reveal_path')).toEqual([{ path: '/home/user/Downloads/holiday.mp3' }]);
    expect(await page.locator('.toast--error').count()).toBe(0);
    await page.close();
  });

  test('the completion window of a picture: "Convert" and "Make smaller" open the tools window on it', async () => {
    const photo = finished('p1', 'photo.JPG');
    for (const [button, tab] of [['Convert', 'convert'], ['Make smaller', 'shrink']] as const) {
      const page = await openPage(suite.browser, suite.origin, '#complete/p1', {
        shown: '[data-view="complete"]', viewport: { width: 500, height: 340 }, setup: { items: [photo] },
      });
      expect(await page.getByRole('button', { name: 'Extract here' }).count()).toBe(0);
      if (tab === 'convert') await shot(page, 'complete-window-media.png');
      await page.getByRole('button', { name: button, exact: true }).click();
      await expect.poll(() => mockCallArgs(page, 'open_tools')).toEqual([{ request: { tab, paths: ['/home/user/Downloads/photo.JPG'] } }]);
      await expect.poll(() => mockCalls(page, 'plugin:window|close')).toBe(1);
      expect(await page.locator('.toast--error').count()).toBe(0);
      await page.close();
    }
  });
});
