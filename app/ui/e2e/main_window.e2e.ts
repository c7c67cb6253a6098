// The main window's own steps and the appearance on the mock: showing the window, removing deleted
// files on focus, the maximized state, the UI store over a reload, and the root element following
// the settings, the system's wishes and another window's interface style.

import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { mockCalls, openPage, type OpenOptions } from './support/open_page';
import { pagesAndBrowser } from './support/suite';
import { sampleItems } from './support/sample_items';

const suite = pagesAndBrowser();

const main = (options: Partial<OpenOptions> = {}) =>
  openPage(suite.browser, suite.origin, '#', { shown: '[data-view="main"]', setup: { items: [] }, ...options });

type Root = Record<string, string | undefined> & { classes: string };

const root = (page: Page): Promise<Root> =>
  page.evaluate(() => {
    const el = document.documentElement;
    return { ...el.dataset, classes: [...el.classList].sort().join(' ') } as Record<string, string | undefined> & { classes: string };
  });

const patch = (page: Page, appearance: object) =>
  page.evaluate((a) => window.__vanduInvoke!('update_settings', { patch: { appearance: a } }), appearance);

describe('showing the main window', () => {
  test.each([
    ['shows it when the back end says so', {}, 1],
    ['keeps it hidden when the back end says false', { answer: { main_window_starts_visible: false } }, 0],
    ['shows it when the question fails', { fail: { main_window_starts_visible: 'no window' } }, 1],
  ])('%s', async (_name, setup, shows) => {
    const page = await main({ clock: true, setup: { items: [], ...setup } });
    await page.clock.runFor(2000);
    await expect.poll(() => mockCalls(page, 'plugin:window|show')).toBe(shows);
    await page.clock.runFor(5000);
    expect(await mockCalls(page, 'plugin:window|show')).toBe(shows);
    await page.context().close();
  });

  test('two focuses within 10 s send remove_deleted_files once, with the setting on', async () => {
    const page = await main({ clock: true, setup: { items: [], settings: { general: { removeDeletedFiles: true } } } });
    const focus = () => page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await focus();
    await page.clock.runFor(9000);
    await focus();
    await expect.poll(() => mockCalls(page, 'remove_deleted_files')).toBe(1);
    await page.clock.runFor(1000);
    await focus();
    await expect.poll(() => mockCalls(page, 'remove_deleted_files')).toBe(2);
    await page.context().close();
  });

  test('data-os reads linux; data-maximized follows the window; the caption names the state', async () => {
    const page = await main();
    await expect.poll(async () => (await root(page)).maximized).toBe('false');
    expect((await root(page)).os).toBe('linux');
    const group = page.getByRole('group', { name: 'Window' });
    await group.getByRole('button', { name: 'Maximize' }).click();
    await expect.poll(async () => (await root(page)).maximized).toBe('true');
    await group.getByRole('button', { name: 'Restore' }).click();
    await expect.poll(async () => (await root(page)).maximized).toBe('false');
    // A double click on the caption's drag strip maximizes; only its first press starts a move.
    await page.mouse.dblclick(450, 3);
    await expect.poll(async () => (await root(page)).maximized).toBe('true');
    expect(await mockCalls(page, 'plugin:window|start_dragging')).toBe(1);
    await group.getByRole('button', { name: 'Restore' }).click();
    await group.getByRole('button', { name: 'Minimize' }).click();
    await group.getByRole('button', { name: 'Close to tray' }).click();
    await expect.poll(() => mockCalls(page, 'plugin:window|close')).toBe(1);
    await expect.poll(() => mockCalls(page, 'plugin:window|minimize')).toBe(1);
    await page.context().close();
  });

  test('the regions of later parts are in place and take no space', async () => {
    const page = await main({ setup: { items: sampleItems(2) } });
    // The details pane shows once a download is selected.
    await page.locator('[data-row-id] .cell--name').first().click();
    for (const region of ['sidebar', 'main-sheet', 'status-bar', 'caption', 'details-pane']) {
      expect(await page.locator(`[data-region="${region}"]`).count(), region).toBe(1);
    }
    for (const region of ['update-banner', 'connection-banner', 'first-run-guide', 'signin-prompt']) {
      const slot = page.locator(`[data-region="${region}"]`);
      expect(await slot.count(), region).toBe(1);
      expect(await slot.boundingBox(), region).toBeNull();
    }
    await patch(page, { compactView: true });
    await expect.poll(() => page.locator('[data-region="sidebar"]').count()).toBe(0);
    expect(await page.locator('[data-region="details-pane"]').count()).toBe(0);
    expect(await page.locator('[data-region="connection-banner"]').count()).toBe(0);
    await page.context().close();
  });
});

describe('the UI store', () => {
  test('keeps the pane and rounded widths over a reload', async () => {
    const page = await main();
    await page.evaluate(() => {
      const ui = window.__vanduUiStore!.getState();
      ui.setBottom({ bottomOpen: false, bottomTab: 'info', bottomHeight: 301 });
      ui.setWidth('size', 120.4);
    });
    await page.reload();
    await page.locator('[data-view="main"]').waitFor();
    const kept = await page.evaluate(() => {
      const { bottomOpen, bottomTab, bottomHeight, widths } = window.__vanduUiStore!.getState();
      return { bottomOpen, bottomTab, bottomHeight, widths };
    });
    expect(kept).toEqual({ bottomOpen: false, bottomTab: 'info', bottomHeight: 301, widths: { size: 120 } });
    expect(await page.locator('[data-region="details-pane"]').count()).toBe(0);
    await page.context().close();
  });

  test('an unreadable value gives the defaults, field by field', async () => {
    const page = await main({ storage: { 'nuvex.ui': '{"bottomHeight":"tall","bottomTab":"speed","widths":7}' }, setup: { items: sampleItems(2) } });
    const state = await page.evaluate(() => {
      const { bottomOpen, bottomTab, bottomHeight, widths } = window.__vanduUiStore!.getState();
      return { bottomOpen, bottomTab, bottomHeight, widths };
    });
    expect(state).toEqual({ bottomOpen: true, bottomTab: 'speed', bottomHeight: 248, widths: {} });
    await page.locator('[data-row-id] .cell--name').first().click();
    expect((await page.locator('[data-region="details-pane"]').boundingBox())!.height).toBe(248);
    await page.context().close();
  });
});

describe('the appearance', () => {
  test('theme system follows the emulated colour scheme; the accent, transparency and motion follow the settings', async () => {
    const page = await main({ setup: { items: [], settings: { appearance: { theme: 'system', motion: 'system', windowMaterial: true } } } });
    await page.emulateMedia({ colorScheme: 'light' });
    await expect.poll(async () => (await root(page)).theme).toBe('light');
    await page.emulateMedia({ colorScheme: 'dark' });
    await expect.poll(async () => (await root(page)).theme).toBe('dark');
    // Linux has no native window material, so the class never shows.
    expect((await root(page)).classes).not.toContain('window-material');

    await patch(page, { accent: 'graphite' });
    await expect.poll(async () => (await root(page)).accent).toBe('graphite');
    await patch(page, { accent: 'violet' });
    await expect.poll(async () => (await root(page)).accent).toBe('nuvex');

    await patch(page, { reduceTransparency: true });
    await expect.poll(async () => (await root(page)).classes).toContain('no-blur');

    await page.emulateMedia({ reducedMotion: 'reduce' });
    await expect.poll(async () => (await root(page)).classes).toContain('reduce-motion');
    await page.emulateMedia({ reducedMotion: 'no-preference' });
    await expect.poll(async () => (await root(page)).classes).not.toContain('reduce-motion');
    await patch(page, { motion: 'reduced' });
    await expect.poll(async () => (await root(page)).classes).toContain('reduce-motion');
    await patch(page, { theme: 'light' });
    await expect.poll(async () => (await root(page)).theme).toBe('light');
    await page.context().close();
  });

  test('the interface style changed in one window switches another without a reload; classic removes data-sidebar', async () => {
    const context = await suite.browser.browser.newContext({ viewport: { width: 900, height: 600 } });
    const first = await main({ context });
    const second = await openPage(suite.browser, suite.origin, '?gallery=frame#addurl', { shown: '[data-frame="gallery"]', context });
    expect((await root(second)).ui).toBe('glass');
    expect(await second.locator('style#vandu-glass').count()).toBe(1);
    await second.evaluate(() => (document.documentElement.dataset.sidebar = 'collapsed'));
    await first.evaluate(() => window.localStorage.setItem('vandu.uiStyle', 'classic'));
    await expect.poll(async () => (await root(second)).ui).toBe('classic');
    expect((await root(second)).sidebar).toBeUndefined();
    await expect.poll(() => second.locator('style#vandu-glass').count()).toBe(0);
    await expect.poll(() => second.locator('style#vandu-classic').count()).toBe(1);
    await first.evaluate(() => window.localStorage.setItem('vandu.uiStyle', 'glass'));
    await expect.poll(async () => (await root(second)).ui).toBe('glass');
    await expect.poll(() => second.locator('style[id^="vandu-"]').count()).toBe(1);
    await context.close();
  });
});
