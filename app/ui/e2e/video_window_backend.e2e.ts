// The video window against the real back end: the program probes media pages on nginx with
// Debian's yt-dlp behind the test shim (testing/fake_tools/yt-dlp-2023, set as the custom yt-dlp
// through the bridge), Debian's ffmpeg and ffprobe on PATH and the npm deno in its tools folder.
// The JSON-LD page shows its title, length, chapters and quality; its Main chapter, confirmed,
// lands an item named for the part that downloads to its end. The two-video page is a playlist
// whose Download adds both. Screenshots, light and dark, go to VANDU_SHOTS (else the test's folder).

import { execFile } from 'node:child_process';
import { existsSync, mkdirSync, symlinkSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { followWindows, type BridgeWindows } from '../../../testing/gui/bridge_windows.mjs';
import type { DownloadItem, PendingVideo } from '../shell/records/generated';
import { invokeIn, programPath, startBackend, type Backend } from './support/backend';
import { openBrowser } from './support/chromium';
import { startNginx, type Nginx } from './support/nginx';
import { uiDir } from './support/page_server';
import { canMakeVideoPages, writeVideoPages } from './support/video_pages';

const repo = join(uiDir, '..', '..');
const ytdlpShim = join(repo, 'testing', 'fake_tools', 'yt-dlp-2023');
const deno = join(repo, 'testing', 'deno', 'node_modules', '@deno', 'linux-x64-glibc', 'deno');
const toolsThere = ['/usr/bin/yt-dlp', '/usr/bin/ffprobe', deno].every((path) => existsSync(path)) && canMakeVideoPages();

const LRI = '\u2066';
const PDI = '\u2069';

describe.skipIf(!programPath || !toolsThere)('the video window against the real back end', () => {
  let nginx: Nginx;
  let backend: Backend;
  let browser: Awaited<ReturnType<typeof openBrowser>>;
  let windows: BridgeWindows;
  let main: Page;

  beforeAll(async () => {
    nginx = await startNginx();
    // The deno of the tools folder is the program's own; the custom yt-dlp is set below.
    const denoInTools = (work: string) => {
      mkdirSync(join(work, 'data', 'tools'), { recursive: true });
      symlinkSync(deno, join(work, 'data', 'tools', 'deno'));
      return {};
    };
    [backend, browser] = await Promise.all([startBackend(denoInTools), openBrowser(), writeVideoPages(nginx.root, nginx.url(''))]);
    windows = await followWindows(browser.browser, { url: backend.origin, token: backend.token });
    main = await windows.page('main');
    await main.locator('[data-view="main"]').waitFor({ timeout: 60_000 });
    await invokeIn(main, 'update_settings', { patch: {
      general: { pulse: false, showCompletionDialog: false }, video: { ytdlpPath: ytdlpShim, accelerate: false },
    } });
  }, 180_000);

  afterAll(async () => {
    await windows?.close();
    await browser?.close();
    await backend?.close();
    await nginx?.close();
  });

  const shot = (page: Page, name: string) => page.screenshot({ path: join(process.env.VANDU_SHOTS || backend.work, name) });
  const setTheme = (theme: 'light' | 'dark') => invokeIn(main, 'update_settings', { patch: { appearance: { theme } } });
  const items = () => main.evaluate(() => Object.values(window.__vanduItemStore!.getState().items) as DownloadItem[]);
  const primary = (page: Page) => page.locator('.video-footer .button--primary');

  // Asks the program to open the video window for a page; the window's page once its formats show.
  async function openVideo(path: string): Promise<{ page: Page; label: string }> {
    const before = windows.frames.length;
    const pending = (await invokeIn(main, 'open_video_url', { url: nginx.url(path) })) as PendingVideo;
    const frame = await windows.until((f, index) => index >= before && f.window === 'opened' && f.route === `/video/${pending.id}`);
    const page = await windows.page(frame.label!);
    await page.setViewportSize({ width: 680, height: 640 });
    await page.locator('[data-view="video"]').waitFor({ timeout: 30_000 });
    // The tool reads the page: a minute is roomy on a busy machine.
    await page.locator('.video-formats').waitFor({ timeout: 60_000 });
    return { page, label: frame.label! };
  }

  async function closedBy(label: string, step: () => Promise<void>): Promise<void> {
    const before = windows.frames.length;
    await step();
    await windows.until((frame, index) => index >= before && frame.window === 'closed' && frame.label === label);
  }

  test('the JSON-LD page: its title, length, chapters and 360p; the Main chapter lands as a part that downloads to its end', async () => {
    let kept: { page: Page; label: string } | undefined;
    for (const theme of ['light', 'dark'] as const) {
      await setTheme(theme);
      const opened = await openVideo('/test_clip.html');
      const { page } = opened;
      expect(await page.locator('.video-heading__title').textContent()).toBe('Test clip');
      expect(await page.locator('.video-thumb__time').textContent()).toBe('0:06');
      // The page's poster comes from another site, which the program's pages never load: the icon stands in.
      await expect.poll(() => page.locator('.video-thumb [data-icon="video"]').count()).toBe(1);
      expect(await page.locator('.video-thumb img').count()).toBe(0);
      expect(await page.locator('.video-heading__meta').textContent()).toBe(new URL(nginx.url('/')).host);
      const qualities = page.getByRole('radiogroup', { name: 'Quality' }).getByRole('radio');
      // The page's one quality, chosen: its row names the codec, the button only the height.
      expect(await qualities.locator('.quality-row__label').allTextContents()).toEqual(['360p · H.264']);
      expect(await qualities.first().getAttribute('aria-checked')).toBe('true');
      expect(await primary(page).textContent()).toBe('Download 360p MP4');
      expect(await page.getByLabel('File name').inputValue()).toBe('Test clip');
      await shot(page, `video-backend-video-${theme}.png`);

      await page.getByRole('radio', { name: 'Only a part' }).click();
      const chips = page.getByRole('group', { name: 'Chapters' }).getByRole('button');
      expect(await chips.locator('.part-chip__name').allTextContents()).toEqual(['Intro', 'Main']);
      await chips.nth(1).click();
      expect(await chips.nth(1).getAttribute('aria-pressed')).toBe('true');
      expect(await primary(page).textContent()).toBe(`Download ${LRI}0:02–0:06${PDI} · 360p MP4`);
      await page.locator('.timeline').scrollIntoViewIfNeeded();
      await shot(page, `video-backend-part-${theme}.png`);
      if (theme === 'dark') kept = opened;
      else await closedBy(opened.label, () => page.getByRole('button', { name: 'Cancel' }).click());
    }
    // The cancelled request is gone: only the kept window's confirm adds an item.
    expect(await items()).toEqual([]);

    const { page, label } = kept!;
    await closedBy(label, () => primary(page).click());
    const row = main.locator('[data-row-id]').filter({ hasText: 'Test clip (2s–6s).mp4' });
    await row.waitFor({ timeout: 30_000 });
    // The list's tile too: the file type's tile, not a broken picture.
    await expect.poll(() => row.locator('img').count()).toBe(0);
    await expect.poll(async () => (await items()).map((i) => [i.fileName, i.status]), { timeout: 180_000 })
      .toEqual([['Test clip (2s–6s).mp4', 'completed']]);
    const [item] = await items();
    const file = join(item!.saveDir, item!.fileName);
    // The part, cut on its keyframes: four seconds of video and sound (the thumbnail embedded beside
    // them), without the whole video's chapters.
    const { stdout } = await promisify(execFile)('/usr/bin/ffprobe', ['-v', 'error', '-show_chapters',
      '-show_entries', 'format=duration:stream=codec_type', '-of', 'json', file]);
    const probed = JSON.parse(stdout) as { format: { duration: string }; streams: { codec_type: string }[]; chapters: unknown[] };
    expect(probed.streams.map((s) => s.codec_type)).toEqual(expect.arrayContaining(['audio', 'video']));
    expect(Math.abs(Number(probed.format.duration) - 4)).toBeLessThan(0.5);
    expect(probed.chapters).toEqual([]);
    await shot(main, 'video-backend-main.png');
  }, 360_000);

  test('in Arabic the window turns right to left, the timeline and the part\'s range stay left to right', async () => {
    await invokeIn(main, 'update_settings', { patch: { general: { language: 'ar' } } });
    try {
      const { page, label } = await openVideo('/test_clip.html');
      expect(await page.evaluate(() => document.documentElement.dir)).toBe('rtl');
      await page.locator('.video-formats [role="radiogroup"]').nth(1).getByRole('radio').nth(1).click();
      expect(await page.locator('.timeline').getAttribute('dir')).toBe('ltr');
      await page.locator('.part-chips .part-chip').nth(1).click();
      expect(await primary(page).textContent()).toContain(`${LRI}0:02–0:06${PDI}`);
      await page.locator('.timeline').scrollIntoViewIfNeeded();
      await shot(page, 'video-backend-part-ar.png');
      await closedBy(label, () => page.locator('.video-footer button').first().click());
    } finally {
      await invokeIn(main, 'update_settings', { patch: { general: { language: 'en' } } });
    }
  }, 180_000);

  test('the two-video page is a playlist of two; Download adds both', async () => {
    const earlier = new Set((await items()).map((i) => i.id));
    const added = async () => (await items()).filter((i) => !earlier.has(i.id));
    const { page, label } = await openVideo('/two_videos.html');
    const head = page.getByRole('checkbox', { name: '2 of 2 selected' });
    expect(await head.isChecked()).toBe(true);
    expect(await page.locator('.video-heading__title').textContent()).toBe('Two clips');
    expect(await page.locator('.video-heading__meta').textContent()).toBe('Playlist · 2 videos');
    expect(await primary(page).textContent()).toBe('Download 2 videos');
    await shot(page, 'video-backend-playlist-dark.png');
    await closedBy(label, () => primary(page).click());
    await expect.poll(async () => (await added()).length, { timeout: 30_000 }).toBe(2);
    await expect.poll(async () => (await added()).map((i) => i.status), { timeout: 180_000 }).toEqual(['completed', 'completed']);
  }, 360_000);
});
