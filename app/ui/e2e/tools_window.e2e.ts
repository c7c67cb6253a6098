// The tools window on the mock back end: both tabs with files, a ZIP job's row through Stop and
// "Clear finished", the converter's banner following its download, a finished job's "Open" and
// "Show in folder", and the remembered preset and quality after reopening.

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import type { CoreEvent, MediaJob } from '../shell/records/generated';
import { describe, expect, test } from 'vitest';
import { mockCallArgs, openPage } from './support/open_page';
import { uiDir } from './support/page_server';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();
const hex = (text: string) => Buffer.from(text, 'utf8').toString('hex');
const fragment = (tab: string, paths: string[]) => `#tools/${tab}/${hex(JSON.stringify({ tab, paths }))}`;
const open = (frag: string) => openPage(suite.browser, suite.origin, frag, { shown: '[data-view="tools"]', viewport: { width: 560, height: 640 } });

// The event goes over as plain JSON; its record type is checked here, at the call.
const emit = (page: Page, event: CoreEvent) => page.evaluate((e: unknown) => window.__vanduMock!.emit(e), JSON.parse(JSON.stringify(event)) as unknown);

async function screenshot(page: Page, name: string): Promise<void> {
  const shots = join(uiDir, 'e2e', 'screenshots');
  mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: join(shots, name) });
}

describe('tools window', () => {
  test('a video and a picture offer only ZIP; the job row follows to Stopped and is cleared', async () => {
    const page = await open(fragment('convert', ['/home/u/clip.mp4', '/home/u/photo.jpg']));
    const choices = page.getByRole('radiogroup', { name: 'Convert to' }).getByRole('radio');
    await expect.poll(() => choices.allTextContents()).toEqual(['ZIPAll files in one']);
    await expect.poll(() => page.getByText('Pick files to see what they can become.').count()).toBe(0);
    await screenshot(page, 'tools-convert-files.png');
    await page.getByRole('button', { name: 'Pack into ZIP' }).click();
    await expect.poll(() => mockCallArgs(page, 'media_start')).toEqual([{ request: { op: 'zip', paths: ['/home/u/clip.mp4', '/home/u/photo.jpg'] } }]);
    await expect.poll(() => page.getByText('Waiting…').count()).toBe(1);
    await screenshot(page, 'tools-job-queued.png');
    await page.getByRole('button', { name: 'Stop' }).click();
    await expect.poll(() => mockCallArgs(page, 'media_cancel')).toEqual([{ id: 'm1' }]);
    await expect.poll(() => page.getByText('Stopped').count()).toBe(1);
    await page.getByRole('button', { name: 'Clear finished' }).click();
    await expect.poll(() => page.getByText('Recent').count()).toBe(0);
    await page.close();
  });

  test('the shrink tab forecasts each file and remembers the preset', async () => {
    const page = await open(fragment('shrink', ['/home/u/clip.mp4', '/home/u/photo.jpg']));
    await expect.poll(() => mockCallArgs(page, 'media_plan').then((c) => c.length), { timeout: 5000 }).toBeGreaterThan(0);
    await screenshot(page, 'tools-shrink-files.png');
    await expect.poll(() => page.getByText('Already under 20 MB: nothing to do.').count()).toBe(1);
    await expect.poll(() => page.getByText('1080p → 720p').count()).toBe(1);
    await screenshot(page, 'tools-shrink-files.png');
    await page.getByRole('radio', { name: /WhatsApp/ }).click();
    await expect.poll(() => mockCallArgs(page, 'media_plan').then((c) => (c.at(-1) as { targetBytes?: number } | undefined)?.targetBytes)).toBe(16_000_000);
    await page.reload();
    await page.locator('[data-view="tools"]').waitFor();
    await expect.poll(() => page.getByRole('radio', { name: /WhatsApp/ }).getAttribute('aria-checked')).toBe('true');
    await page.close();
  });

  test('the converter\'s banner follows its download and goes once it is complete', async () => {
    const page = await open(fragment('convert', ['/home/u/clip.mp4']));
    const banner = page.getByRole('status').filter({ hasText: 'Getting the converter ready (FFmpeg, once)…' });
    expect(await banner.count()).toBe(0);
    await emit(page, { type: 'toolsProgress', payload: { tool: 'ffmpeg', downloaded: 5_000_000, total: 20_000_000 } });
    await expect.poll(() => banner.textContent()).toContain('25%');
    await screenshot(page, 'tools-converter-banner.png');
    // Another tool's download is not the converter's.
    await emit(page, { type: 'toolsProgress', payload: { tool: 'yt-dlp', downloaded: 1, total: 2 } });
    await emit(page, { type: 'toolsProgress', payload: { tool: 'ffmpeg', downloaded: 3 * 1024 * 1024, total: null } });
    await expect.poll(() => banner.textContent()).toMatch(/3(\.0)? MB$/);
    await emit(page, { type: 'toolsProgress', payload: { tool: 'ffmpeg', downloaded: 20_000_000, total: 20_000_000 } });
    await expect.poll(() => banner.count()).toBe(0);
    await page.close();
  });

  test('a finished job offers "Open" and "Show in folder" on its output', async () => {
    const page = await open(fragment('convert', ['/home/u/clip.mp4']));
    await page.getByRole('radio', { name: /WebM/ }).click();
    await page.getByRole('button', { name: 'Convert to WebM' }).click();
    await expect.poll(() => mockCallArgs(page, 'media_start')).toEqual([{ request: { op: 'convert', paths: ['/home/u/clip.mp4'], target: 'webm', quality: 'standard' } }]);
    const [job] = (await page.evaluate(() => window.__vanduInvoke!('media_jobs'))) as MediaJob[];
    await emit(page, { type: 'mediaJob', payload: { ...job!, state: 'running', progress: 0.4, startedAt: 1 } });
    const row = page.locator('.tools__job');
    await expect.poll(() => row.getAttribute('data-state')).toBe('running');
    expect(await row.getByRole('button', { name: 'Open' }).count()).toBe(0);
    await emit(page, { type: 'mediaJob', payload: { ...job!, state: 'done', progress: 1, output: '/home/u/clip.webm', after: 9_000_000, finishedAt: 2 } });
    await row.getByRole('button', { name: 'Open' }).click();
    await row.getByRole('button', { name: 'Show in folder' }).click();
    await expect.poll(() => mockCallArgs(page, 'open_file')).toEqual([{ path: '/home/u/clip.webm' }]);
    await expect.poll(() => mockCallArgs(page, 'reveal_path')).toEqual([{ path: '/home/u/clip.webm' }]);
    expect(await row.getByRole('button', { name: 'Stop' }).count()).toBe(0);
    expect(await page.locator('.toast--error').count()).toBe(0);
    await screenshot(page, 'tools-job-done.png');
    await page.close();
  });

  test('the chosen quality is remembered after reopening', async () => {
    const page = await open(fragment('convert', ['/home/u/clip.mp4']));
    await page.getByRole('radio', { name: /WebM/ }).click();
    const high = page.getByRole('tab', { name: 'High quality' });
    expect(await high.getAttribute('aria-selected')).toBe('false');
    await high.click();
    await page.reload();
    await page.locator('[data-view="tools"]').waitFor();
    await page.getByRole('radio', { name: /WebM/ }).click();
    await expect.poll(() => page.getByRole('tab', { name: 'High quality' }).getAttribute('aria-selected')).toBe('true');
    await page.getByRole('button', { name: 'Convert to WebM' }).click();
    await expect.poll(() => mockCallArgs(page, 'media_start')).toEqual([{ request: { op: 'convert', paths: ['/home/u/clip.mp4'], target: 'webm', quality: 'high' } }]);
    await page.close();
  });

  // Every job state on both tabs, light and dark, for looking at: written as
  // tools-{convert,shrink}-jobs-{light,dark}.png.
  test.each(['light', 'dark'])('both tabs with a job row in every state (%s)', async (theme) => {
    const page = await open(fragment('convert', ['/home/u/clip.mp4', '/home/u/song.mp3']));
    await page.evaluate((t) => window.__vanduInvoke!('update_settings', { patch: { appearance: { theme: t } } }), theme);
    await expect.poll(() => page.evaluate(() => document.documentElement.dataset.theme)).toBe(theme);
    const job = (id: string, state: MediaJob['state'], more: Partial<MediaJob> = {}): MediaJob => ({
      id, op: { type: 'convert', target: 'mp3', quality: 'standard' }, inputs: [`/home/u/${id}.mp4`], name: `${id}.mp4`, output: null, state,
      progress: null, retrying: false, problem: null, detail: null, before: 48_000_000, after: null, createdAt: 1, startedAt: null, finishedAt: null, ...more,
    });
    const jobs = [
      job('stopped', 'cancelled'),
      job('broken', 'failed', { problem: 'unreadable', detail: 'moov atom not found' }),
      job('holiday', 'done', { output: '/home/u/holiday.mp3', after: 4_100_000 }),
      job('lecture', 'running', { op: { type: 'shrink', targetBytes: 20_000_000, label: 'Discord' }, progress: 0.62, output: '/home/u/lecture (smaller).mp4' }),
      job('interview', 'preparing'),
      job('concert', 'queued'),
    ];
    for (const j of jobs) await emit(page, { type: 'mediaJob', payload: j });
    await expect.poll(() => page.locator('.tools__job').count()).toBe(jobs.length);
    await screenshot(page, `tools-convert-jobs-${theme}.png`);
    await page.getByRole('tab', { name: 'Make smaller' }).click();
    await expect.poll(() => page.getByText('1080p → 720p').count()).toBe(1);
    await screenshot(page, `tools-shrink-jobs-${theme}.png`);
    // The footer stays in the window while the rest scrolls to the last job.
    const footer = await page.locator('.tools__footer').boundingBox();
    expect(footer!.y + footer!.height).toBeLessThanOrEqual(640);
    await page.locator('.tools__job').last().scrollIntoViewIfNeeded();
    await screenshot(page, `tools-shrink-jobs-end-${theme}.png`);
    await page.close();

    // Without files: the drop area that opens the picker.
    const empty = await open('#tools/convert');
    await empty.evaluate((t) => window.__vanduInvoke!('update_settings', { patch: { appearance: { theme: t } } }), theme);
    await expect.poll(() => empty.evaluate(() => document.documentElement.dataset.theme)).toBe(theme);
    await empty.getByRole('button', { name: /Drop pictures, music or videos here/ }).waitFor();
    await screenshot(empty, `tools-empty-${theme}.png`);
    await empty.close();
  });
});
