// The shell's parts every window shares, in an auxiliary window's frame (`?gallery=frame`) and the
// main window, on the mock: the Escape order, floating menus (placement, keys, what closes them),
// tooltips and the modal dialog's focus on the page clock, and the frame showing its window once.

import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { mockCalls, openPage, type OpenOptions } from './support/open_page';
import { pagesAndBrowser } from './support/suite';
import { settledDialog } from './support/dialog';
import { sampleItems } from './support/sample_items';

const suite = pagesAndBrowser();

const frame = '[data-frame="gallery"]';
const gallery = (options: Partial<OpenOptions> = {}) =>
  openPage(suite.browser, suite.origin, '?gallery=frame#addurl', { shown: frame, viewport: { width: 640, height: 460 }, ...options });

const menus = (page: Page) => page.locator('[role="menu"]');
const highlighted = (page: Page) => page.locator('.menu__item--on').last().locator('.menu__label').textContent();
const toastTitles = (page: Page) => page.locator('.toast__title').allTextContents();
// Within 1.5 px: a hovered button rises by 1 px (a CSS transition, on the real clock).
const near = (a: number, b: number) => expect(Math.abs(a - b), `${a} near ${b}`).toBeLessThanOrEqual(1.5);
const box = async (page: Page, selector: string) => (await page.locator(selector).first().boundingBox())!;

describe('Escape', () => {
  test('closes the submenu, then the menu, then the dialog, then asks the window to close', async () => {
    const page = await gallery();
    await page.getByRole('button', { name: 'Open dialog' }).click();
    const dialog = page.getByRole('dialog', { name: 'A dialog' });
    // Once the dialog has focused its first field (30 ms after it opens), else that focus, coming
    // late on a busy machine, takes the focus back from the menu button before Enter.
    await settledDialog(page);
    // Opened from the keyboard, so that no pointer rests over the menu.
    await page.getByRole('button', { name: 'Menu in a dialog' }).focus();
    await page.keyboard.press('Enter');
    await expect.poll(() => menus(page).count()).toBe(1);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    expect(await highlighted(page)).toBe('Move to');
    await page.keyboard.press('ArrowRight');
    await expect.poll(() => menus(page).count()).toBe(2);

    await page.keyboard.press('Escape');
    await expect.poll(() => menus(page).count()).toBe(1);
    await page.keyboard.press('Escape');
    await expect.poll(() => menus(page).count()).toBe(0);
    expect(await dialog.isVisible()).toBe(true);
    expect(await mockCalls(page, 'plugin:window|close')).toBe(0);
    await page.keyboard.press('Escape');
    await expect.poll(() => dialog.count()).toBe(0);
    expect(await mockCalls(page, 'plugin:window|close')).toBe(0);
    await page.keyboard.press('Escape');
    await expect.poll(() => mockCalls(page, 'plugin:window|close')).toBe(1);
    await page.context().close();
  });
});

describe('floating menus', () => {
  test('near the right edge the menu moves left and its submenu opens to the left', async () => {
    const page = await gallery();
    await page.getByRole('button', { name: 'More' }).click();
    await page.getByRole('menuitem', { name: 'Move to' }).hover();
    await expect.poll(() => menus(page).count()).toBe(2);
    const root = await box(page, '.menu[data-level="0"]');
    const sub = await box(page, '.menu[data-level="1"]');
    expect(root.x + root.width).toBeLessThanOrEqual(640 - 8 + 0.5);
    expect(root.width).toBeGreaterThanOrEqual(200);
    expect(sub.x + sub.width).toBeLessThanOrEqual(root.x + 8);
    expect(sub.x).toBeGreaterThanOrEqual(8);
    await page.context().close();
  });

  test('Down and Up skip disabled items and wrap; Right only opens a submenu; Left closes it; Enter, Space and Right select', async () => {
    const page = await gallery();
    const more = page.getByRole('button', { name: 'More' });
    await more.focus();
    await page.keyboard.press('Enter');
    await menus(page).first().waitFor();
    const steps: [string, string][] = [['ArrowDown', 'Open'], ['ArrowDown', 'Move to'], ['ArrowDown', 'Properties'],
      ['ArrowDown', 'Delete'], ['ArrowDown', 'Open'], ['ArrowUp', 'Delete'], ['ArrowUp', 'Properties'], ['ArrowUp', 'Move to']];
    for (const [key, label] of steps) {
      await page.keyboard.press(key);
      expect(await highlighted(page), `${key} → ${label}`).toBe(label);
    }
    // Right on "Move to" opens its submenu at its first enabled item; Down skips the disabled one.
    await page.keyboard.press('ArrowRight');
    await expect.poll(() => menus(page).count()).toBe(2);
    expect(await highlighted(page)).toBe('Main queue');
    await page.keyboard.press('ArrowDown');
    expect(await highlighted(page)).toBe('Night queue');
    // Right on an item without a submenu does nothing.
    await page.keyboard.press('ArrowRight');
    expect(await menus(page).count()).toBe(2);
    expect(await toastTitles(page)).toEqual([]);
    await page.keyboard.press('ArrowLeft');
    await expect.poll(() => menus(page).count()).toBe(1);
    expect(await highlighted(page)).toBe('Move to');
    // Enter on a submenu item opens it; Space selects.
    await page.keyboard.press('Enter');
    await expect.poll(() => menus(page).count()).toBe(2);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press(' ');
    await expect.poll(() => menus(page).count()).toBe(0);
    await expect.poll(() => toastTitles(page)).toEqual(['Night queue']);
    // Enter selects; a disabled item is never selected by a click.
    await more.focus();
    await page.keyboard.press('Enter');
    await menus(page).first().waitFor();
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await expect.poll(() => toastTitles(page)).toEqual(['Night queue', 'Open']);
    await more.click();
    await menus(page).first().waitFor();
    await page.getByRole('menuitem', { name: 'Unavailable' }).click({ force: true });
    expect(await menus(page).count()).toBe(1);
    await page.keyboard.press('Tab');
    await expect.poll(() => menus(page).count()).toBe(0);
    await page.context().close();
  });

  test('a press outside, window blur and a resize close it', async () => {
    const page = await gallery();
    const open = async () => {
      await page.getByRole('button', { name: 'Right-click me' }).click({ button: 'right' });
      await menus(page).first().waitFor();
    };
    await open();
    await page.mouse.click(320, 420);
    await expect.poll(() => menus(page).count()).toBe(0);
    await open();
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await expect.poll(() => menus(page).count()).toBe(0);
    await open();
    await page.setViewportSize({ width: 620, height: 450 });
    await expect.poll(() => menus(page).count()).toBe(0);
    await page.context().close();
  });

  test('opening a sheet closes an open menu', async () => {
    const page = await openPage(suite.browser, suite.origin, '#', { shown: '[data-view="main"]', setup: { items: [] } });
    await page.evaluate(() => window.__vanduUiStore!.getState().openMenu([{ type: 'item', label: 'One' }], { x: 100, y: 100 }));
    await menus(page).first().waitFor();
    await page.evaluate(() => window.__vanduUiStore!.getState().openSheet({ kind: 'settings' }));
    await page.getByRole('dialog', { name: 'Settings' }).waitFor();
    expect(await menus(page).count()).toBe(0);
    await page.context().close();
  });
});

describe('tooltips', () => {
  const tip = (page: Page) => page.locator('[role="tooltip"]');

  test('show 500 ms after the pointer enters, above the element or below it near the top, 8 px inside the window', async () => {
    const page = await gallery({ clock: true });
    const button = page.getByRole('button', { name: 'Open dialog' });
    // (Pointer actions skip the stability wait: it counts animation frames, which the paused clock holds.)
    await button.hover({ force: true });
    await page.clock.runFor(499);
    expect(await tip(page).count()).toBe(0);
    await page.clock.runFor(1);
    await expect.poll(() => tip(page).textContent()).toBe('Opens a dialog');
    const anchor = (await button.boundingBox())!;
    const above = (await tip(page).boundingBox())!;
    near(above.y + above.height, anchor.y - 6);
    near(above.x + above.width / 2, anchor.x + anchor.width / 2);

    // Pressing hides it (released elsewhere, so that the button does not open its dialog).
    await page.mouse.down();
    await expect.poll(() => tip(page).count()).toBe(0);
    await page.mouse.move(320, 400);
    await page.mouse.up();

    // In the title bar (within 48 px of the top) it sits below, inside the window's right edge.
    const more = page.getByRole('button', { name: 'More' });
    await more.hover({ force: true });
    await page.clock.runFor(500);
    await expect.poll(() => tip(page).textContent()).toBe('MoreCtrl+M');
    const anchor2 = (await more.boundingBox())!;
    const below = (await tip(page).boundingBox())!;
    near(below.y, anchor2.y + anchor2.height + 6);
    expect(below.x + below.width).toBeLessThanOrEqual(640 - 8 + 0.5);

    // The wheel hides it; moving onto an element without a tip cancels a pending one.
    await page.mouse.wheel(0, 40);
    await expect.poll(() => tip(page).count()).toBe(0);
    await page.getByRole('button', { name: 'Open sheet' }).hover({ force: true });
    await page.clock.runFor(200);
    await page.getByRole('button', { name: 'Right-click me' }).hover({ force: true });
    await page.clock.runFor(600);
    expect(await tip(page).count()).toBe(0);
    await page.context().close();
  });

  test('are the app\'s own everywhere (no native titles), and each toolbar tip names its own button', async () => {
    const items = sampleItems();
    const main = await openPage(suite.browser, suite.origin, '#/', {
      shown: '[data-row-id="s1"]', clock: true, viewport: { width: 1200, height: 760 }, setup: { items },
    });
    await main.locator('[data-row-id="s1"] .cell--name').click({ force: true });
    await main.clock.runFor(600);
    const titled = (page: Page) => page.evaluate(() => [...document.querySelectorAll('[title]')].map((el) => el.outerHTML.slice(0, 80)));
    expect(await titled(main)).toEqual([]);
    for (const [name, text] of [['Stop all', 'Stop all'], ['Mini window', 'Mini windowCtrl+Shift+M'], ['Pause', 'PauseSpace'],
      ['Scheduler', 'Scheduler'], ['Add URL', 'Add a download addressCtrl+N']]) {
      await main.mouse.move(0, 400);
      await main.clock.runFor(50);
      await main.getByRole('toolbar').getByRole('button', { name: name!, exact: true }).hover({ force: true });
      await main.clock.runFor(500);
      await expect.poll(() => tip(main).textContent(), { message: name }).toBe(text);
    }
    await main.context().close();
    for (const route of ['#details/s1', '#details/s4', '#complete/s4']) {
      const page = await openPage(suite.browser, suite.origin, route, { shown: '.window-frame', viewport: { width: 760, height: 600 }, setup: { items } });
      expect(await titled(page), route).toEqual([]);
      await page.context().close();
    }
  });

  test('show at once on keyboard focus and hide on window blur', async () => {
    const page = await gallery({ clock: true });
    await page.keyboard.press('Tab');
    const focused = await page.evaluate(() => (document.activeElement as HTMLElement).dataset.tip);
    expect(focused).toBe('More');
    await expect.poll(() => tip(page).count()).toBe(1);
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await expect.poll(() => tip(page).count()).toBe(0);
    await page.context().close();
  });
});

describe('the modal dialog', () => {
  const active = (page: Page) =>
    page.evaluate(() => {
      const el = document.activeElement as HTMLElement;
      return el.getAttribute('aria-label') ?? el.getAttribute('name') ?? el.textContent;
    });

  test('focuses its first control 30 ms after opening, traps Tab and Shift+Tab, gives focus back on close', async () => {
    const page = await gallery({ clock: true });
    const opener = page.getByRole('button', { name: 'Open dialog' });
    await opener.focus();
    await page.keyboard.press('Enter');
    await page.getByRole('dialog').waitFor();
    await page.clock.runFor(29);
    expect(await active(page)).toBe('Open dialog');
    await page.clock.runFor(1);
    await expect.poll(() => active(page)).toBe('name');
    const forward: string[] = [];
    for (let n = 0; n < 7; n++) {
      await page.keyboard.press('Tab');
      forward.push((await active(page))!);
    }
    // The disabled button is skipped; the header's Close comes first in the dialog.
    expect(forward).toEqual(['queue', 'Menu in a dialog', 'Cancel', 'OK', 'Close', 'name', 'queue']);
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Shift+Tab');
    expect(await active(page)).toBe('OK');
    await page.keyboard.press('Escape');
    await expect.poll(() => page.getByRole('dialog').count()).toBe(0);
    await expect.poll(() => active(page)).toBe('Open dialog');
    await page.context().close();
  });

  test('a press on the scrim closes; one inside the dialog does not; a sheet focuses only its marked control', async () => {
    const page = await gallery({ clock: true });
    await page.getByRole('button', { name: 'Open dialog' }).click({ force: true });
    const dialog = page.getByRole('dialog');
    await dialog.waitFor();
    await page.getByText('Queue', { exact: true }).click({ force: true });
    expect(await dialog.count()).toBe(1);
    await page.mouse.click(6, 440);
    await expect.poll(() => dialog.count()).toBe(0);
    await page.getByRole('button', { name: 'Open sheet' }).click({ force: true });
    await page.getByRole('dialog', { name: 'A sheet' }).waitFor();
    await page.clock.runFor(30);
    await expect.poll(() => active(page)).toBe('Marked for focus');
    await page.context().close();
  });
});

describe('the window frame', () => {
  test('shows its native window once, within 120 ms of its first render', async () => {
    const page = await gallery({ clock: true });
    await page.clock.runFor(120);
    await expect.poll(() => mockCalls(page, 'plugin:window|show')).toBe(1);
    await page.clock.runFor(5000);
    expect(await mockCalls(page, 'plugin:window|show')).toBe(1);
    await page.getByRole('button', { name: 'Minimize' }).click();
    await expect.poll(() => mockCalls(page, 'plugin:window|minimize')).toBe(1);
    await page.getByRole('button', { name: 'Close', exact: true }).click();
    await expect.poll(() => mockCalls(page, 'plugin:window|close')).toBe(1);
    await page.context().close();
  });

  test('a press on the title bar starts a window move; one on its buttons does not', async () => {
    const page = await gallery();
    const title = await box(page, '.window-frame__title');
    await page.mouse.click(title.x + 4, title.y + 4);
    await expect.poll(() => mockCalls(page, 'plugin:window|start_dragging')).toBe(1);
    await page.getByRole('button', { name: 'Minimize' }).click();
    expect(await mockCalls(page, 'plugin:window|start_dragging')).toBe(1);
    // The second press of a double click does not start another move.
    await page.mouse.dblclick(title.x + 4, title.y + 4);
    await expect.poll(() => mockCalls(page, 'plugin:window|start_dragging')).toBe(2);
    await page.context().close();
  });
});
