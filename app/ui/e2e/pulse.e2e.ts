// The pulse window on the mock, on Playwright's page clock: the finished stack, compact mode, the
// reduced-motion entrance and the window's sizing through `place_pulse`.

import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import type { DownloadItem } from '../shell/records/generated';
import { mockCalls, openPage, type OpenOptions } from './support/open_page';
import { pagesAndBrowser } from './support/suite';
import { sampleItems } from './support/sample_items';

const suite = pagesAndBrowser();

// Downloads that the mock's ticker keeps running for a long while.
const download = (id: string, fileName: string, size: number, status: DownloadItem['status'] = 'downloading'): DownloadItem => ({
  ...sampleItems(1)[0]!, id, fileName, size, downloaded: 0, status, finishedAt: null,
});

const open = (setup: OpenOptions['setup'], extra: Partial<OpenOptions> = {}) =>
  openPage(suite.browser, suite.origin, '#pulse', { shown: '[data-view="pulse"]', clock: true, setup, ...extra });

const emit = (page: Page, event: object) => page.evaluate((e) => window.__vanduMock!.emit(e), event);
const placeCalls = (page: Page) =>
  page.evaluate(() => window.__vanduMock!.log.filter((c) => c.cmd === 'place_pulse').map((c) => c.args as { height: number; width: number }));
const stripHeight = (page: Page) => page.locator('.pulse-strip').evaluate((el) => Math.ceil(el.scrollHeight));
const settle = async (page: Page, ms = 1500) => {
  for (let n = 0; n < ms / 50; n++) await page.clock.runFor(50);
};

describe('pulse window', () => {
  test('two finished cards without hovering show the badge 2 and spread on hover', async () => {
    const page = await open({ items: [download('a', 'alpha.iso', 4_000_000_000), download('b', 'beta.iso', 4_000_000_000)] });
    await settle(page, 300);
    await expect.poll(() => page.locator('.pulse-card[data-look="run"]').count()).toBe(2);
    await page.evaluate(() => window.__vanduMock!.stop());
    for (const id of ['a', 'b']) await emit(page, { type: 'itemUpdated', payload: { ...download(id, `${id}.iso`, 4_000_000_000, 'completed'), downloaded: 4_000_000_000 } });
    await settle(page, 300);
    await expect.poll(() => page.locator('.pulse-stack__badge').textContent()).toBe('2');
    // The distance between the two cards' tops, once their move has ended.
    const apart = async () => {
      const tops = await page.locator('.pulse-stack .pulse-slot').evaluateAll((els) => els.map((e) => e.getBoundingClientRect().top));
      return Math.abs(tops[1]! - tops[0]!);
    };
    await expect.poll(apart).toBeLessThan(20);
    await page.locator('.pulse-stack').hover();
    await settle(page, 1000);
    await expect.poll(() => page.locator('.pulse-stack.is-open').count()).toBe(1);
    await expect.poll(apart).toBeGreaterThan(70);
    expect(await page.locator('.pulse-stack__badge').count()).toBe(0);
    await page.close();
  });

  test('compact mode survives a reload and a pill click leaves it', async () => {
    const context = await suite.browser.browser.newContext({ viewport: { width: 900, height: 600 } });
    const setup = { items: [download('big', 'big-video.mkv', 4_000_000_000)] };
    const first = await open(setup, { context });
    await settle(first, 300);
    await first.locator('[data-card="big"] [aria-label="Collapse"]').click();
    await expect.poll(() => first.locator('.pulse-strip.is-compact').count()).toBe(1);
    await first.close();
    const again = await open(setup, { context });
    await settle(again, 300);
    await expect.poll(() => again.locator('.pulse-pill[data-card="big"]').count()).toBe(1);
    await again.locator('.pulse-pill[data-card="big"]').click();
    await expect.poll(() => again.locator('.pulse-card[data-card="big"]').count()).toBe(1);
    await expect.poll(() => again.evaluate(() => localStorage.getItem('vandu.pulse.compact'))).toBe('0');
    await context.close();
  });

  test('with reduced motion set in the settings, a new card changes only its opacity', async () => {
    const page = await open({ items: [download('q', 'queued.iso', 4_000_000_000, 'queued')], settings: { appearance: { motion: 'reduced' } } });
    await settle(page, 300);
    await emit(page, { type: 'itemUpdated', payload: download('q', 'queued.iso', 4_000_000_000, 'downloading') });
    const slot = page.locator('.pulse-slot').first();
    await slot.waitFor();
    const look = await slot.evaluate((el) => ({ transform: getComputedStyle(el).transform, opacity: Number(getComputedStyle(el).opacity) }));
    expect(look.transform).toBe('none');
    await settle(page, 400);
    expect(await slot.evaluate((el) => getComputedStyle(el).transform)).toBe('none');
    await expect.poll(() => slot.evaluate((el) => Number(getComputedStyle(el).opacity))).toBe(1);
    await page.close();
  });

  test("each resize goes through one place_pulse with the strip's height and 440, or the compact width", async () => {
    const page = await open({ items: [download('one', 'one.iso', 4_000_000_000)], window: { width: 440, height: 10 } });
    await settle(page);
    await expect.poll(() => placeCalls(page).then((c) => c.length)).toBe(1);
    expect((await placeCalls(page))[0]).toEqual({ height: await stripHeight(page), width: 440 });

    await emit(page, { type: 'itemsAdded', payload: [download('two', 'two.iso', 4_000_000_000)] });
    await settle(page);
    await expect.poll(() => placeCalls(page).then((c) => c.length)).toBe(2);
    expect((await placeCalls(page))[1]).toEqual({ height: await stripHeight(page), width: 440 });

    await page.locator('[data-card="two"] [aria-label="Collapse"]').click();
    await settle(page);
    await expect.poll(() => placeCalls(page).then((c) => c.length)).toBe(3);
    const width = await page.locator('.pulse-strip').evaluate((el) => Math.ceil(el.getBoundingClientRect().width));
    expect(width).toBeLessThan(440);
    expect((await placeCalls(page))[2]).toEqual({ height: await stripHeight(page), width });
    await page.close();
  });

  test('a finished card turns "Download complete", leaves after its 5 s stay and the window hides', async () => {
    const page = await open({ items: [download('f', 'final.iso', 4_000_000_000)] });
    await settle(page, 300);
    await expect.poll(() => mockCalls(page, 'plugin:window|show')).toBe(1);
    await page.evaluate(() => window.__vanduMock!.stop());
    const done = { type: 'itemUpdated', payload: { ...download('f', 'final.iso', 4_000_000_000, 'completed'), downloaded: 4_000_000_000 } };
    await emit(page, done);
    await expect.poll(() => page.locator('.pulse-stack [data-card="f"] .pulse-card__title').textContent()).toBe('Download complete');
    await page.mouse.move(400, 580);
    await page.clock.runFor(4800);
    expect(await page.locator('.pulse-stack [data-card="f"]').count()).toBe(1);
    await settle(page, 800);
    await expect.poll(() => page.locator('[data-card="f"]').count()).toBe(0);
    await expect.poll(() => mockCalls(page, 'plugin:window|hide')).toBe(1);
    await page.close();
  });

  test('hovering a running card expands it after 280 ms and leaving collapses it after 160 ms', async () => {
    const page = await open({ items: [download('h', 'hover.iso', 4_000_000_000)] });
    await settle(page, 300);
    await page.locator('[data-card="h"]').hover();
    await page.clock.runFor(250);
    expect(await page.locator('[data-card="h"].is-expanded').count()).toBe(0);
    await page.clock.runFor(50);
    await expect.poll(() => page.locator('[data-card="h"].is-expanded').count()).toBe(1);
    expect(await page.locator('[data-card="h"] .pulse-figure__label').allTextContents()).toEqual(['Speed', 'Remaining', 'Connections', 'Size']);
    await page.mouse.move(400, 590);
    await page.clock.runFor(200);
    await expect.poll(() => page.locator('[data-card="h"].is-expanded').count()).toBe(0);
    await page.close();
  });
});
