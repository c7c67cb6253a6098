// Selection by pointer and keys, the item menu, the columns, the toolbar and dropping links, in
// the built pages on the mock.

import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import type { DownloadItem } from '../shell/records/generated';
import { sampleItems } from './support/sample_items';
import { afterGuide } from './support/open_page';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();

// Finished downloads only, so nothing moves while the test looks.
const still = (): DownloadItem[] => sampleItems().map((i) => ({ ...i, status: 'completed', downloaded: i.size ?? 0 }));

async function mainWindow(size = { width: 1200, height: 760 }, items = still()): Promise<Page> {
  const page = await suite.browser.newPage();
  await page.setViewportSize(size);
  await page.addInitScript((setup: unknown) => (window.__vanduMockSetup = setup as never), afterGuide({ items }) as unknown);
  // The details pane folded, so that the list has the window's height.
  await page.addInitScript(() => window.localStorage.setItem('nuvex.ui', '{"bottomOpen":false}'));
  await page.goto(`${suite.origin}/index.html#/`);
  await page.locator('[data-row-id]').first().waitFor();
  return page;
}

const selection = (page: Page) => page.evaluate(() => window.__vanduItemStore!.getState().selection);
const sent = (page: Page, cmd: string) =>
  page.evaluate((c) => window.__vanduMock!.log.filter((call) => call.cmd === c).map((call) => call.args), cmd);
const nameCell = (page: Page, id: string) => page.locator(`[data-row-id="${id}"] .cell--name`);

describe('selection', () => {
  test('Shift+click ranges from the anchor, Ctrl toggles, a 6 px drag selects a run, Enter activates', async () => {
    const page = await mainWindow();
    await nameCell(page, 's2').click();
    await nameCell(page, 's5').click({ modifiers: ['Shift'] });
    expect(await selection(page)).toEqual(['s2', 's3', 's4', 's5']);
    await nameCell(page, 's3').click({ modifiers: ['Control'] });
    expect(await selection(page)).toEqual(['s2', 's4', 's5']);
    await nameCell(page, 's8').click({ modifiers: ['Control'] });
    expect(await selection(page)).toEqual(['s2', 's4', 's5', 's8']);

    const box = (await nameCell(page, 's6').boundingBox())!;
    await page.mouse.move(box.x + 20, box.y + 10);
    await page.mouse.down();
    await page.mouse.move(box.x + 20, box.y + 15);
    expect(await selection(page)).toEqual(['s6']);
    await page.mouse.move(box.x + 20, box.y + 10 + 44 * 2);
    await page.mouse.up();
    expect(await selection(page)).toEqual(['s6', 's7', 's8']);

    await page.keyboard.press('Enter');
    await expect.poll(() => sent(page, 'open_item')).toEqual([{ id: 's8' }]);
    await page.close();
  });

  test('the context-menu key opens the item menu 120 px right of the last row, at its bottom', async () => {
    const page = await mainWindow();
    // Positions are compared only once no finite animation or transition (the layout's, the
    // menu's own) is still moving things.
    const settled = () =>
      page.waitForFunction(() =>
        document
          .getAnimations()
          .every((a) => a.effect?.getComputedTiming().iterations === Infinity || a.playState !== 'running'),
      );
    await settled();
    await nameCell(page, 's1').click();
    await page.keyboard.press('ContextMenu');
    const menu = page.getByRole('menu');
    await menu.waitFor();
    await settled();
    const row = (await page.locator('[data-row-id="s1"]').boundingBox())!;
    const at = (await menu.boundingBox())!;
    expect(Math.round(at.x)).toBe(Math.round(row.x + 120));
    expect(Math.round(at.y)).toBe(Math.round(row.y + row.height));
    expect(await menu.getByRole('menuitem', { name: 'Open' }).isEnabled()).toBe(true);
    await page.keyboard.press('Escape');
    expect(await page.getByRole('menu').count()).toBe(0);
    await page.keyboard.press('Control+n');
    await expect.poll(() => sent(page, 'open_window')).toEqual([{ kind: 'addurl', id: null }]);
    await page.close();
  });
});

describe('columns and sorting', () => {
  test('hiding every column but Name leaves Name; clicking "Added" flips the direction', async () => {
    const page = await mainWindow();
    const headers = () => page.locator('[role="columnheader"][data-column]').evaluateAll((els) => els.map((e) => e.getAttribute('data-column')));
    expect(await headers()).toEqual(['name', 'size', 'status', 'progress', 'speed', 'eta', 'added']);
    for (const label of ['Size', 'Status', 'Progress', 'Speed', 'Time left', 'Added']) {
      await page.getByRole('button', { name: 'Columns' }).click();
      await page.getByRole('menuitemcheckbox', { name: label }).click();
    }
    await expect.poll(headers).toEqual(['name']);
    await page.getByRole('button', { name: 'Columns' }).click();
    await page.getByRole('menuitemcheckbox', { name: 'Added' }).click();
    await expect.poll(headers).toEqual(['name', 'added']);
    await page.getByRole('button', { name: 'Added' }).click();
    expect(await page.evaluate(() => window.__vanduItemStore!.getState().sort)).toEqual({ key: 'added', direction: 1 });
    await expect.poll(() => page.locator('[data-row-id]').first().getAttribute('data-row-id')).toBe('s20');
    await page.close();
  });

  test('a resize handle follows the pointer, reversed in right-to-left layout', async () => {
    const page = await mainWindow();
    const drag = async (travel: number) => {
      const handle = (await page.locator('[data-column="size"] .header__resize').boundingBox())!;
      await page.mouse.move(handle.x + 3, handle.y + 5);
      await page.mouse.down();
      await page.mouse.move(handle.x + 3 + travel, handle.y + 5);
      await page.mouse.up();
      return page.evaluate(() => window.__vanduUiStore!.getState().widths.size);
    };
    expect(await drag(30)).toBe(114);
    await page.evaluate(() => (document.documentElement.dir = 'rtl'));
    expect(await drag(30)).toBe(84);
    await page.close();
  });
});

describe('toolbar', () => {
  test('names the queue "Main queue" outside a queue view; wide buttons hide at 1180 px', async () => {
    const page = await mainWindow({ width: 1181, height: 700 });
    expect(await page.getByRole('button', { name: 'Start Main queue' }).count()).toBe(1);
    expect(await page.getByRole('button', { name: 'Batch download' }).isVisible()).toBe(true);
    await page.setViewportSize({ width: 1180, height: 700 });
    await expect.poll(() => page.getByRole('button', { name: 'Batch download' }).isVisible()).toBe(false);
    await expect.poll(() => page.getByRole('button', { name: 'Mini window' }).isVisible()).toBe(false);
    await expect.poll(() => page.getByRole('button', { name: 'Speed limiter off' }).isVisible()).toBe(false);
    await page.close();
  });
});

describe('dropping', () => {
  const dropText = async (page: Page, text: string) => {
    const fire = (type: string) =>
      page.evaluate(([t, kind]) => {
        const data = new DataTransfer();
        data.setData('text/plain', t!);
        document.body.dispatchEvent(new DragEvent(kind!, { dataTransfer: data, bubbles: true, cancelable: true }));
      }, [text, type]);
    await fire('dragover');
    await page.getByText('Drop to download').waitFor();
    await fire('drop');
    return true;
  };

  test('one link goes to add_url, two to batch_from_text, plain words say "Nothing to download"', async () => {
    const page = await mainWindow();
    expect(await dropText(page, 'https://files.example/one.iso')).toBe(true);
    await expect.poll(() => sent(page, 'add_url')).toEqual([{ args: { url: 'https://files.example/one.iso' } }]);
    await dropText(page, 'https://a.example/1.zip\nhttps://a.example/2.zip');
    await expect.poll(() => sent(page, 'batch_from_text')).toEqual([{ text: 'https://a.example/1.zip\nhttps://a.example/2.zip' }]);
    await dropText(page, 'hello there');
    await expect.poll(() => page.locator('.toast__title').allTextContents()).toContain('Nothing to download');
    expect(await page.locator('.drop-overlay').count()).toBe(0);
    await page.close();
  });
});
