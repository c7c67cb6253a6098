// The tools window against the real back end through the program's test bridge and Debian's
// ffmpeg: files made by lavfi in the test's folder, the window opened by `open_tools` with their
// paths or filled from the picker. A request re-targets the open window; a video and a picture
// pack into one ZIP; a clip converts to WebM (VP9 by ffprobe) and offers "Open"; a small clip is
// already under Discord's size; a larger one shrinks under a custom 1 MB; a file gone before its
// job fails with its text; a long encode stops. Writes e2e/screenshots/tools-backend-*.png.

import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { copyFile, mkdir, rm } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, test } from 'vitest';
import type { MediaJob } from '../shell/records/generated';
import { followWindows, type BridgeWindows } from '../../../testing/gui/bridge_windows.mjs';
import { invokeIn, programPath, type Backend } from './support/backend';
import { withBackendAndBrowser } from './support/backend_suite';
import type { OpenBrowser } from './support/chromium';
import { canMakeMediaFiles, makeClip, makePicture, probe } from './support/media_files';
import { uiDir } from './support/page_server';
import { ffmpegPath } from './support/video_pages';

const bound = { timeout: 90_000 };
const shots = join(uiDir, 'e2e', 'screenshots');
const unzipPath = '/usr/bin/unzip';

describe.skipIf(!programPath || !canMakeMediaFiles() || !existsSync(unzipPath))('the tools window against the real back end', () => {
  let backend: Backend, browser: OpenBrowser, windows: BridgeWindows, main: Page;
  let media = '';
  withBackendAndBrowser((parts) => ({ backend, browser } = parts));

  beforeAll(async () => {
    media = join(backend.work, 'media');
    await mkdir(media, { recursive: true });
    await Promise.all([
      makeClip(join(media, 'clip.mp4'), 2),
      makePicture(join(media, 'photo.png')),
      makeClip(join(media, 'long.mp4'), 120),
      // About 4 MB: 8 s at 4 Mbit/s, for a shrink under 1 MB.
      promisify(execFile)(ffmpegPath, ['-hide_banner', '-loglevel', 'error', '-y', '-f', 'lavfi', '-i', 'testsrc2=size=640x480:rate=25:duration=8',
        '-c:v', 'libx264', '-preset', 'ultrafast', '-b:v', '4M', '-pix_fmt', 'yuv420p', join(media, 'big.mp4')]),
    ]);
    windows = await followWindows(browser.browser, { url: backend.origin, token: backend.token });
    main = await windows.page('main');
    await main.locator('[data-view="main"]').waitFor(bound);
  });

  afterAll(async () => {
    await windows?.close();
  });

  // A window a failed test left open goes, so that the next test's `open_tools` opens a new one.
  let open: Page | null = null;
  afterEach(async () => {
    if (open) await closeTools(open);
  });

  // Opens the tools window as the other windows do, through the back end, on the tab with files.
  const openTools = async (tab: 'convert' | 'shrink', names: string[]) => {
    const before = windows.frames.length;
    await invokeIn(main, 'open_tools', { request: { tab, paths: names.map((n) => join(media, n)) } });
    await windows.until((f, i) => i >= before && f.window === 'opened' && f.label === 'tools', { limit: 30_000 });
    const tools = await windows.page('tools');
    await tools.setViewportSize({ width: 560, height: 640 });
    await tools.locator('[data-view="tools"]').waitFor(bound);
    await expect.poll(() => tools.locator('.tools__file:not(.tools__file--reading)').count(), bound).toBe(names.length);
    // The back end keeps the jobs of earlier windows: the list shows them once it has them.
    const kept = ((await invokeIn(tools, 'media_jobs')) as MediaJob[]).length;
    await expect.poll(() => tools.locator('.tools__job').count(), bound).toBe(kept);
    open = tools;
    return tools;
  };
  const closeTools = async (tools: Page) => {
    const shown = windows.frames.length;
    await tools.evaluate(() => void window.__vanduInvoke!('plugin:window|close').catch(() => {}));
    await windows.until((f, i) => i >= shown && f.window === 'closed' && f.label === 'tools', { limit: 30_000 });
    open = null;
  };
  const jobsOf = async (tools: Page) => (await invokeIn(tools, 'media_jobs')) as MediaJob[];
  // Clicks the start button and hands back the one job it started and the row that follows it
  // (the newest row stands first).
  const startJob = async (tools: Page, button: string) => {
    const before = (await jobsOf(tools)).map((j) => j.id);
    await tools.locator('.tools__footer').getByRole('button', { name: button }).click();
    await expect.poll(async () => (await jobsOf(tools)).length, bound).toBe(before.length + 1);
    await expect.poll(() => tools.locator('.tools__job').count(), bound).toBe(before.length + 1);
    const id = (await jobsOf(tools)).find((j) => !before.includes(j.id))!.id;
    const job = async () => (await jobsOf(tools)).find((j) => j.id === id)!;
    return { job, row: tools.locator('.tools__job').first() };
  };
  // Opens the window on one clip and starts its conversion to WebM.
  const convertToWebM = async (name: string) => {
    const tools = await openTools('convert', [name]);
    await tools.getByRole('radio', { name: /WebM/ }).click();
    return { tools, started: await startJob(tools, 'Convert to WebM') };
  };
  const shot = (page: Page, name: string) => page.screenshot({ path: join(shots, name) });

  test('"Choose files…" in the empty window takes several files from the picker', async () => {
    const tools = await openTools('convert', []);
    await windows.queueDialog([join(media, 'clip.mp4'), join(media, 'big.mp4')]);
    await tools.getByRole('button', { name: /Choose files…/ }).click();
    await expect.poll(() => tools.locator('.tools__file:not(.tools__file--reading) strong').allTextContents(), bound)
      .toEqual(['clip.mp4', 'big.mp4']);
    // Two videos: their common targets and ZIP.
    await expect.poll(() => tools.getByRole('radiogroup', { name: 'Convert to' }).getByRole('radio').count()).toBeGreaterThan(1);
    await closeTools(tools);
  });

  test('a request while the window is open re-targets the same window: its tab and a fresh file list', async () => {
    const tools = await openTools('convert', ['clip.mp4']);
    const opened = windows.frames.filter((f) => f.window === 'opened' && f.label === 'tools').length;
    await invokeIn(main, 'open_tools', { request: { tab: 'shrink', paths: [join(media, 'big.mp4')] } });
    await expect.poll(() => tools.locator('.tools__file:not(.tools__file--reading) strong').allTextContents(), bound)
      .toEqual(['big.mp4']);
    expect(await tools.getByRole('tab', { name: 'Make smaller' }).getAttribute('aria-selected')).toBe('true');
    expect(windows.frames.filter((f) => f.window === 'opened' && f.label === 'tools').length).toBe(opened);
    await closeTools(tools);
  });

  test('a video and a picture pack into one ZIP that holds both', async () => {
    const tools = await openTools('convert', ['clip.mp4', 'photo.png']);
    const started = await startJob(tools, 'Pack into ZIP');
    await expect.poll(() => started.row.getAttribute('data-state'), bound).toBe('done');
    const job = await started.job();
    expect(job.output).toBe(join(media, 'clip.zip'));
    const { stdout } = await promisify(execFile)(unzipPath, ['-Z1', job.output!]);
    expect(stdout.split('\n').filter(Boolean).sort()).toEqual(['clip.mp4', 'photo.png']);
    await closeTools(tools);
  });

  test('a clip converts to WebM: VP9 by ffprobe, and "Open" is offered', async () => {
    const { tools, started } = await convertToWebM('clip.mp4');
    await expect.poll(() => started.row.getAttribute('data-state'), bound).toBe('done');
    const job = await started.job();
    expect(job.output).toBe(join(media, 'clip.webm'));
    const probed = await probe(job.output!);
    expect(probed.formatName).toContain('webm');
    expect(probed.codecs).toContain('vp9');
    await started.row.getByRole('button', { name: 'Open' }).waitFor();
    await started.row.getByRole('button', { name: 'Show in folder' }).waitFor();
    await shot(tools, 'tools-backend-convert-done.png');
    await closeTools(tools);
  });

  test('the shrink tab: a clip under Discord\'s size has nothing to do; a larger one fits under a custom 1 MB', async () => {
    const tools = await openTools('shrink', ['clip.mp4']);
    await tools.getByRole('radio', { name: /Discord/ }).click();
    await tools.getByText('Already under 20 MB: nothing to do.').waitFor(bound);
    expect(await tools.locator('.tools__footer').getByRole('button', { name: 'Make smaller' }).isDisabled()).toBe(true);
    await closeTools(tools);

    const big = join(media, 'big.mp4');
    const before = (await probe(big)).sizeBytes;
    expect(before).toBeGreaterThan(2_000_000);
    const shrink = await openTools('shrink', ['big.mp4']);
    await shrink.getByRole('radio', { name: /Custom size/ }).click();
    const field = shrink.getByLabel('Size in MB');
    await field.fill('1');
    await field.press('Enter');
    const start = shrink.locator('.tools__footer').getByRole('button', { name: 'Make smaller' });
    await expect.poll(() => start.isEnabled(), bound).toBe(true);
    const started = await startJob(shrink, 'Make smaller');
    await expect.poll(() => started.row.getAttribute('data-state'), bound).toBe('done');
    const job = await started.job();
    expect(job.op).toEqual({ type: 'shrink', targetBytes: 1_000_000, label: expect.any(String) });
    const probed = await probe(job.output!);
    expect(probed.codecs.length).toBeGreaterThan(0);
    expect(probed.sizeBytes).toBeLessThanOrEqual(1_000_000);
    expect((await probe(big)).sizeBytes).toBe(before);
    await shot(shrink, 'tools-backend-shrink-done.png');
    await closeTools(shrink);
  });

  test('a file removed after it was loaded fails its job with the missing text', async () => {
    await copyFile(join(media, 'clip.mp4'), join(media, 'gone.mp4'));
    const tools = await openTools('convert', ['gone.mp4']);
    await rm(join(media, 'gone.mp4'));
    await tools.getByRole('radio', { name: /WebM/ }).click();
    const started = await startJob(tools, 'Convert to WebM');
    await expect.poll(() => started.row.getAttribute('data-state'), bound).toBe('failed');
    expect(await started.row.textContent()).toContain('The file isn’t there any more.');
    expect((await started.job()).problem).toBe('missing');
    expect(existsSync(join(media, 'gone.webm'))).toBe(false);
    await closeTools(tools);
  });

  test('a long encode stops with "Stopped"', async () => {
    const { tools, started } = await convertToWebM('long.mp4');
    await expect.poll(() => started.row.getAttribute('data-state'), bound).toBe('running');
    await started.row.getByRole('button', { name: 'Stop' }).click();
    await expect.poll(() => started.row.getAttribute('data-state'), bound).toBe('cancelled');
    expect(await started.row.textContent()).toContain('Stopped');
    expect((await started.job()).state).toBe('cancelled');
    expect(existsSync(join(media, 'long.webm'))).toBe(false);
    await closeTools(tools);
  });
});
