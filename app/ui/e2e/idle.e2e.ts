// What a window that shows nothing moving costs, in the built pages on the mock: no endless
// animation runs at the level of a software renderer (llvmpipe) or while the page is hidden; the
// glass look's canvas light drifts at "High" on a hardware renderer while the window is shown and
// focused, stands still while it is unfocused and goes on when it has the focus again; the status
// bar's and the banner's polls ask nothing while the page is hidden and ask at once when it is
// shown again; the pulse window's live ring breathes on a hardware renderer and stands still on a
// software one. The adapter is the page's WebGL renderer, named by a start-up script. Writes
// e2e/screenshots/idle-*.png (not committed).

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { BrowserContext, Page } from 'playwright-core';
import { beforeAll, describe, expect, test } from 'vitest';
import { mockCalls, openPage } from './support/open_page';
import { uiDir } from './support/page_server';
import { sampleItems } from './support/sample_items';
import { pagesAndBrowser } from './support/suite';

// (`window.__vanduGraphics` is declared by graphics.e2e.ts.)
const suite = pagesAndBrowser();
const shots = join(uiDir, 'e2e', 'screenshots');
beforeAll(() => mkdirSync(shots, { recursive: true }));

const viewport = { width: 1180, height: 720 };
const LLVMPIPE = 'llvmpipe (LLVM 15.0.6, 256 bits)';
const HARDWARE = 'ANGLE (NVIDIA, NVIDIA GeForce RTX 3060 Direct3D11 vs_5_0 ps_5_0, D3D11)';
const HIGH_BY_HAND = JSON.stringify({ quality: 'high', autoAdjust: false });

// The page's WebGL names `renderer` (headless Chromium may have no WebGL at all).
async function withRenderer(context: BrowserContext, renderer: string): Promise<void> {
  await context.addInitScript((name: string) => {
    const own = HTMLCanvasElement.prototype.getContext;
    const RENDERER = 0x9246;
    const gl = {
      getExtension: (ext: string) =>
        ext === 'WEBGL_debug_renderer_info' ? { UNMASKED_RENDERER_WEBGL: RENDERER } : ext === 'WEBGL_lose_context' ? { loseContext() {} } : null,
      getParameter: (p: number) => (p === RENDERER ? name : null),
    };
    HTMLCanvasElement.prototype.getContext = function (this: HTMLCanvasElement, kind: string, ...rest: unknown[]) {
      if (kind === 'webgl' || kind === 'webgl2') return gl;
      return (own as (...a: unknown[]) => unknown).call(this, kind, ...rest);
    } as typeof own;
  }, renderer);
}

async function openMain(renderer: string, storage: Record<string, string> = {}, clock = false): Promise<Page> {
  const context = await suite.browser.browser.newContext({ viewport, colorScheme: 'dark' });
  await withRenderer(context, renderer);
  return openPage(suite.browser, suite.origin, '#/', { shown: '.sidebar', storage, context, clock });
}

// The endless animations of the page that run now, by name.
const runningEndless = (page: Page) => page.evaluate(() => document.getAnimations()
  .filter((a) => a.effect?.getComputedTiming().iterations === Infinity && a.playState === 'running')
  .map((a) => (a as CSSAnimation).animationName ?? 'script'));

const driftState = (page: Page) => page.evaluate(() => {
  const light = document.querySelector('.canvas-light');
  const drift = light?.getAnimations().find((a) => (a as CSSAnimation).animationName === 'canvas-drift');
  return drift ? drift.playState : 'none';
});

const gfx = (page: Page) => page.evaluate(() => document.documentElement.dataset.gfx);

// The page told that its window lost or got the focus, or was hidden or shown, as the engine tells
// it (the program's web view follows its GTK window).
async function tell(page: Page, what: 'blur' | 'focus' | 'hidden' | 'visible'): Promise<void> {
  await page.evaluate((event) => {
    if (event === 'blur' || event === 'focus') {
      window.dispatchEvent(new Event(event));
      return;
    }
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => event });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => event === 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
  }, what);
}

async function settle(page: Page): Promise<void> {
  await page.evaluate(() => document.fonts.ready.then(() => undefined));
}

describe('the graphics level of a software renderer', () => {
  test('llvmpipe gets the performance level, and no endless animation runs', async () => {
    const page = await openMain(LLVMPIPE);
    await expect.poll(() => page.evaluate(() => window.__vanduGraphics!.store.getState().gpu.accelerated)).toBe(false);
    await expect.poll(() => gfx(page)).toBe('performance');
    await expect.poll(() => page.evaluate(() => window.__vanduGraphics!.store.getState().base)).toBe('performance');
    expect(await driftState(page)).toBe('none');
    expect(await runningEndless(page)).toEqual([]);
    await settle(page);
    await page.screenshot({ path: join(shots, 'idle-software.png') });
    await page.context().close();
  });

  test('"High" chosen by hand on llvmpipe stays, with the canvas light still', async () => {
    const page = await openMain(LLVMPIPE, { 'vandu.gfx.v1': HIGH_BY_HAND });
    await expect.poll(() => page.evaluate(() => window.__vanduGraphics!.store.getState().gpu.accelerated)).toBe(false);
    await tell(page, 'focus');
    await expect.poll(() => gfx(page)).toBe('high');
    expect(await driftState(page)).toBe('none');
    expect(await runningEndless(page)).toEqual([]);
    await settle(page);
    await page.screenshot({ path: join(shots, 'idle-software-high.png') });
    await page.context().close();
  });
});

describe('the canvas light at "High" on a hardware renderer', () => {
  test('drifts while shown and focused, stands still unfocused, goes on with the focus again', async () => {
    const page = await openMain(HARDWARE, { 'vandu.gfx.v1': HIGH_BY_HAND });
    await expect.poll(() => page.evaluate(() => window.__vanduGraphics!.store.getState().gpu.accelerated)).toBe(true);
    await expect.poll(() => gfx(page)).toBe('high');
    await tell(page, 'focus');
    await expect.poll(() => driftState(page)).toBe('running');
    expect(await runningEndless(page)).toContain('canvas-drift');
    await settle(page);
    await page.screenshot({ path: join(shots, 'idle-high.png') });

    await tell(page, 'blur');
    await expect.poll(() => driftState(page)).toBe('paused');
    expect(await page.evaluate(() => document.documentElement.dataset.activity)).toBe('unfocused');
    expect(await runningEndless(page)).toEqual([]);
    // The level chosen by hand stays.
    expect(await gfx(page)).toBe('high');

    await tell(page, 'focus');
    await expect.poll(() => driftState(page)).toBe('running');
    expect(await page.evaluate(() => document.documentElement.dataset.activity)).toBeUndefined();
    await page.context().close();
  });

  test('no endless animation runs while the page is hidden, and the drift goes on when it is shown', async () => {
    const page = await openMain(HARDWARE, { 'vandu.gfx.v1': HIGH_BY_HAND });
    await tell(page, 'focus');
    await expect.poll(() => driftState(page)).toBe('running');
    // Every kind of endless animation the list shows: a spinner and an indeterminate bar as well.
    await page.evaluate(() => {
      const spinner = document.createElement('span');
      spinner.className = 'spin';
      const bar = document.createElement('div');
      bar.className = 'bar bar--indeterminate';
      bar.innerHTML = '<div class="bar__fill"></div>';
      document.querySelector('.main-sheet')!.append(spinner, bar);
    });
    await expect.poll(async () => (await runningEndless(page)).length).toBeGreaterThanOrEqual(3);

    await tell(page, 'hidden');
    await expect.poll(() => runningEndless(page)).toEqual([]);
    expect(await page.evaluate(() => document.documentElement.dataset.activity)).toBe('hidden');

    await tell(page, 'visible');
    await expect.poll(() => driftState(page)).toBe('running');
    await page.context().close();
  });
});

describe("the pulse window's live ring", () => {
  // A download the mock's ticker keeps running.
  const running = { ...sampleItems(1)[0]!, id: 'p', fileName: 'pulse.iso', size: 4_000_000_000, downloaded: 0, status: 'downloading' as const, finishedAt: null };
  async function openPulse(renderer: string, storage: Record<string, string> = {}): Promise<Page> {
    const context = await suite.browser.browser.newContext({ viewport: { width: 460, height: 300 }, colorScheme: 'dark' });
    await withRenderer(context, renderer);
    const page = await openPage(suite.browser, suite.origin, '#pulse', { shown: '.pulse-ring.is-live', setup: { items: [running] }, storage, context });
    await expect.poll(() => page.evaluate(() => window.__vanduGraphics!.store.getState().gpu.accelerated)).toBe(renderer === HARDWARE);
    return page;
  }

  test.each([
    ['a hardware renderer at "High"', HARDWARE, { 'vandu.gfx.v1': HIGH_BY_HAND }, ['pulse-breathe', 'pulse-arrow']],
    ['llvmpipe at its level', LLVMPIPE, {}, []],
    ['llvmpipe at "High" chosen by hand', LLVMPIPE, { 'vandu.gfx.v1': HIGH_BY_HAND }, []],
    ['a hardware renderer at "Performance" chosen by hand', HARDWARE, { 'vandu.gfx.v1': JSON.stringify({ quality: 'performance' }) }, []],
  ])('on %s', async (_why, renderer, storage, loops) => {
    const page = await openPulse(renderer, storage);
    await expect.poll(async () => (await runningEndless(page)).sort()).toEqual([...loops].sort());
    await page.context().close();
  });
});

describe('the polls of a hidden page', () => {
  test('the status bar and the banner ask nothing while hidden, and ask at once when shown', async () => {
    const page = await openMain(HARDWARE, {}, true);
    const asked = async () => ({
      free: await mockCalls(page, 'free_space'),
      integration: await mockCalls(page, 'integration_status'),
    });
    // Both first asks are out before the page hides.
    await expect.poll(async () => (await asked()).free).toBeGreaterThan(0);
    await expect.poll(async () => (await asked()).integration).toBeGreaterThan(0);
    await tell(page, 'hidden');
    const before = await asked();
    // Two status-bar periods and eight of the banner's.
    await page.clock.runFor(125_000);
    expect(await asked()).toEqual(before);

    await tell(page, 'visible');
    await expect.poll(async () => (await asked()).free).toBe(before.free + 1);
    await expect.poll(async () => (await asked()).integration).toBeGreaterThanOrEqual(before.integration + 2);
    await page.context().close();
  });
});
