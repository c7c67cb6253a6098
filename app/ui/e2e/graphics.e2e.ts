// The graphics level in the built pages on the mock: the Effects sliders followed by a second page
// through the storage event, "Reset to automatic", the lowered badge of the status card, and the
// opening ripple's origin from the pressed control. Writes e2e/screenshots/graphics-*.png (not
// committed).

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, test } from 'vitest';
import type { graphicsStore, pollProfile } from '../shell/graphics/graphics_store';
import type { SystemProfile } from '../shell/records/generated';
import { settledDialog } from './support/dialog';
import { openPage } from './support/open_page';
import { uiDir } from './support/page_server';
import { pagesAndBrowser } from './support/suite';

declare global {
  interface Window {
    __vanduGraphics?: { store: typeof graphicsStore; poll: typeof pollProfile };
  }
}

const suite = pagesAndBrowser();
const shots = join(uiDir, 'e2e', 'screenshots');
beforeAll(() => mkdirSync(shots, { recursive: true }));

const viewport = { width: 1280, height: 820 };

async function openGraphics(page: Page) {
  await page.evaluate(() => window.__vanduUiStore!.getState().openSheet({ kind: 'settings', section: 'graphics' }));
  await settledDialog(page);
  await page.locator('.gfx-now').waitFor();
}

const prefsOf = (page: Page) => page.evaluate(() => window.__vanduGraphics!.store.getState().prefs);

describe('the Appearance & performance page', () => {
  test('a slider change in one page reaches a second page through the storage event', async () => {
    const first = await openPage(suite.browser, suite.origin, '#/', { shown: '.sidebar', viewport });
    const second = await openPage(suite.browser, suite.origin, '#/', { shown: '.sidebar', context: first.context() });
    await openGraphics(first);
    await first.getByRole('slider', { name: 'Blur intensity' }).fill('0.5');
    await first.getByRole('slider', { name: 'Animation intensity' }).fill('0');
    await expect.poll(() => prefsOf(second)).toMatchObject({ blur: 0.5, animation: 0 });
    await expect.poll(() => second.evaluate(() => document.documentElement.classList.contains('gfx-still'))).toBe(true);
    // Read together: the adapter probe may change the level at any moment.
    const root = await second.evaluate(() => ({
      level: window.__vanduGraphics!.store.getState().level, blur: document.documentElement.style.getPropertyValue('--gfx-blur'),
    }));
    const factor = { high: 1, balanced: 0.78, performance: 0.42, saver: 0 }[root.level];
    expect(root.blur).toBe(String(Math.round(factor * 500) / 1000));
    expect(await first.locator('.gfx-slider__value').allTextContents()).toEqual(['50%', '100%', '0%']);
    await first.context().close();
  });

  test('"Reset to automatic" is disabled at the defaults and brings them back', async () => {
    const page = await openPage(suite.browser, suite.origin, '#/', { shown: '.sidebar', viewport });
    await openGraphics(page);
    const reset = page.getByRole('button', { name: 'Reset to automatic' });
    expect(await reset.isDisabled()).toBe(true);
    await page.getByRole('tab', { name: 'High' }).click();
    await expect.poll(() => reset.isDisabled()).toBe(false);
    await expect.poll(() => page.evaluate(() => window.localStorage.getItem('vandu.gfx.v1'))).toContain('"quality":"high"');
    await reset.click();
    await expect.poll(() => reset.isDisabled()).toBe(true);
    await expect.poll(() => prefsOf(page)).toMatchObject({ quality: 'auto', blur: 1, reflection: 1, animation: 1 });
    await page.context().close();
  });

  test('the status card shows "Lowered from" the base while the power saver is on', async () => {
    const page = await openPage(suite.browser, suite.origin, '#/', { shown: '.sidebar', viewport });
    await openGraphics(page);
    expect(await page.locator('.gfx-now .sbadge--warn').count()).toBe(0);
    const saver: SystemProfile = {
      cpuThreads: 8, memoryTotalMb: 16384, memoryFreeMb: 8000, cpuLoad: 0.2,
      onAc: false, hasBattery: true, batteryPercent: 64, charging: false, batterySaver: true,
    };
    await page.evaluate(async (profile) => {
      window.__vanduMock!.answer('system_profile', profile);
      await window.__vanduGraphics!.poll();
    }, saver);
    await expect.poll(() => page.locator('.gfx-now').getAttribute('data-level')).toBe('saver');
    // The base and the badge read together: the adapter probe may still change the base.
    const names = { high: 'High', balanced: 'Balanced', performance: 'Performance', saver: 'Power saver' };
    await expect.poll(() => page.evaluate(() => {
      const base = window.__vanduGraphics!.store.getState().base;
      return { base, badge: document.querySelector('.gfx-now .sbadge--warn')?.textContent };
    }).then(({ base, badge }) => badge === `Lowered from ${names[base]}`)).toBe(true);
    expect(await page.locator('.gfx-now__reason').textContent()).toBe('Power saver is on');
    expect(await page.locator('.gfx-facts__row', { hasText: 'Power' }).locator('dd').textContent()).toBe('On battery · 64% · Power saver on');
    await expect.poll(() => page.evaluate(() => document.documentElement.dataset.gfx)).toBe('saver');
    await page.screenshot({ path: join(shots, 'graphics-lowered.png') });
    await page.context().close();
  });
});

describe('the opening ripple', () => {
  // A pressed button of the given width at a known place, then the settings sheet (1040 × 720,
  // centred) opening on the paused page clock; the ripple's centre in the sheet's box.
  async function rippleAfterPress(width: number, pressX: number) {
    const page = await openPage(suite.browser, suite.origin, '#/', { shown: '.sidebar', viewport, clock: true });
    await page.evaluate((w) => {
      const button = document.createElement('button');
      button.id = 'press-me';
      button.style.cssText = `position:fixed;left:400px;top:300px;width:${w}px;height:30px;z-index:9999`;
      document.body.appendChild(button);
    }, width);
    await page.mouse.click(pressX, 310);
    await page.evaluate(() => window.__vanduUiStore!.getState().openSheet({ kind: 'settings' }));
    const modal = page.locator('.modal');
    await modal.waitFor();
    // The sheet's box once its own opening animation has ended.
    await modal.evaluate((el) => Promise.all(el.getAnimations().map((a) => a.finished.catch(() => undefined))));
    const box = (await modal.boundingBox())!;
    const ox = Number.parseFloat((await modal.evaluate((el) => el.style.getPropertyValue('--ox'))) || 'NaN');
    const oy = Number.parseFloat((await modal.evaluate((el) => el.style.getPropertyValue('--oy'))) || 'NaN');
    await page.context().close();
    return { x: box.x + ox, y: box.y + oy };
  }

  test('a button of 100 px: its centre', async () => {
    const at = await rippleAfterPress(100, 410);
    expect(at.x).toBeCloseTo(450, 0);
    expect(at.y).toBeCloseTo(315, 0);
  });

  test('a button wider than 160 px: the pointer across it, its vertical centre', async () => {
    const at = await rippleAfterPress(300, 420);
    expect(at.x).toBeCloseTo(420, 0);
    expect(at.y).toBeCloseTo(315, 0);
  });
});
