// The settings sheet in the built pages on the mock: the search (accents and case folded, hidden
// rows not searched, Enter and Escape), a request for another section, the Appearance page's
// interface style followed by a second page. Writes e2e/screenshots/settings-*.png (not committed).

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, test } from 'vitest';
import { settledDialog } from './support/dialog';
import { openPage } from './support/open_page';
import { uiDir } from './support/page_server';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();
const shots = join(uiDir, 'e2e', 'screenshots');
beforeAll(() => mkdirSync(shots, { recursive: true }));

// The running version already seen, so that the only settings saved are the test's own.
const open = (storage: Record<string, string> = {}) =>
  openPage(suite.browser, suite.origin, '#/', {
    shown: '.sidebar', storage, viewport: { width: 1280, height: 820 }, setup: { settings: { lastSeenVersion: '1.0.9' } },
  });

async function openSettings(page: Page, section?: string) {
  await page.evaluate((s) => window.__vanduUiStore!.getState().openSheet(s ? { kind: 'settings', section: s } : { kind: 'settings' }), section);
  await settledDialog(page);
}

const listed = (page: Page) => page.locator('.snav__button').allTextContents();
const heading = (page: Page) => page.locator('.shead').textContent();
const hits = (page: Page) => page.locator('.srow[data-hit] .srow__t1').allTextContents();
const search = (page: Page) => page.getByRole('textbox', { name: 'Search settings' });

describe('search', () => {
  test('"TIMEOUT" lists only Connection; Enter opens it with its two timeout rows marked', async () => {
    const page = await open();
    await openSettings(page);
    expect(await listed(page)).toEqual(['General', 'Appearance', 'Appearance & performance', 'Downloads', 'Connection', 'Proxy', 'Speed & queues',
      'File types & capture', 'Categories', 'Browser integration', 'Video & streams', 'AI models', 'Scheduler',
      'Notifications & sounds', 'Security & antivirus', 'Advanced', 'Keyboard shortcuts', 'Updates', 'About Vandu']);
    await search(page).fill('TIMEOUT');
    await expect.poll(() => listed(page)).toEqual(['Connection']);
    expect(await page.locator('.snav .grp').count()).toBe(0);
    await search(page).press('Enter');
    await expect.poll(() => heading(page)).toBe('Connection');
    await expect.poll(() => hits(page)).toEqual(['Connect timeout', 'Read timeout']);
    await page.screenshot({ path: join(shots, 'settings-search.png') });
    await page.context().close();
  });

  test('"videos" finds the General hint only while the Download File dialog is on', async () => {
    const page = await open();
    await openSettings(page);
    await search(page).fill('vídeos');
    await expect.poll(() => listed(page)).toEqual(['General', 'File types & capture', 'Video & streams']);
    await expect.poll(() => page.locator('.srow[data-hit] .srow__t2').allTextContents())
      .toEqual(["Videos, music, documents… start right away in their category's folder; other files still ask"]);
    await page.getByRole('switch', { name: 'Show the Download File dialog' }).click();
    await expect.poll(() => listed(page)).toEqual(['File types & capture', 'Video & streams']);
    await page.getByRole('switch', { name: 'Show the Download File dialog' }).click();
    await expect.poll(() => listed(page)).toEqual(['General', 'File types & capture', 'Video & streams']);
    await page.context().close();
  });

  test('no match, the clear button, Escape that clears and Escape that closes', async () => {
    const page = await open();
    await openSettings(page);
    await search(page).fill('  zzqx  ');
    await expect.poll(() => page.locator('.snav__none').textContent()).toBe('No matches for “zzqx”');
    await page.getByRole('button', { name: 'Clear search' }).click();
    await expect.poll(() => search(page).inputValue()).toBe('');
    await search(page).fill('proxy');
    await expect.poll(() => listed(page)).toEqual(['Proxy']);
    await search(page).press('Escape');
    await expect.poll(() => search(page).inputValue()).toBe('');
    expect(await page.getByRole('dialog').isVisible()).toBe(true);
    expect((await listed(page)).length).toBe(19);
    await search(page).press('Escape');
    await expect.poll(() => page.getByRole('dialog').count()).toBe(0);
    await page.context().close();
  });

  test('a request for another section rebuilds the sheet there with the search cleared', async () => {
    const page = await open();
    await openSettings(page, 'speed');
    expect(await heading(page)).toBe('Speed & queues');
    await search(page).fill('queue');
    await page.evaluate(() => window.__vanduUiStore!.getState().openSheet({ kind: 'settings', section: 'categories' }));
    await expect.poll(() => heading(page)).toBe('Categories');
    expect(await search(page).inputValue()).toBe('');
    expect(await page.locator('.snav__button[aria-current]').textContent()).toBe('Categories');
    await page.context().close();
  });
});

test('a select opens its menu over the sheet; Escape closes the menu first; a pick saves', async () => {
  const page = await open();
  await openSettings(page, 'downloads');
  const select = page.getByRole('button', { name: 'When the file already exists' });
  await select.focus();
  await select.press('ArrowDown');
  await page.getByRole('menuitemcheckbox', { name: 'Overwrite' }).waitFor();
  await page.screenshot({ path: join(shots, 'settings-select.png'), animations: 'disabled' });
  await page.keyboard.press('Escape');
  await expect.poll(() => page.getByRole('menuitemcheckbox').count()).toBe(0);
  expect(await page.getByRole('dialog').count()).toBe(1);
  await select.click();
  await page.getByRole('menuitemcheckbox', { name: 'Rename the new file' }).click();
  await expect.poll(() => select.textContent()).toBe('Rename the new file');
  expect(await page.evaluate(() => window.__vanduMock!.log.filter((c) => c.cmd === 'update_settings').map((c) => c.args)))
    .toEqual([{ patch: { downloads: { conflict: 'rename' } } }]);
  await page.context().close();
});

describe('Appearance', () => {
  test('the interface style switch changes the stored style and a second page follows', async () => {
    const page = await open();
    const second = await page.context().newPage();
    await second.goto(`${suite.origin}/index.html#/`);
    await second.locator('.sidebar').waitFor();
    await openSettings(page, 'appearance');
    const style = (p: Page) => p.evaluate(() => document.documentElement.dataset.ui);
    expect([await style(page), await style(second)]).toEqual(['glass', 'glass']);
    await page.screenshot({ path: join(shots, 'settings-appearance-glass.png') });
    await page.getByRole('tab', { name: 'Classic' }).click();
    await expect.poll(() => page.evaluate(() => window.localStorage.getItem('vandu.uiStyle'))).toBe('classic');
    await expect.poll(() => style(second)).toBe('classic');
    expect(await page.getByRole('tab', { name: 'Classic' }).getAttribute('aria-selected')).toBe('true');
    await expect.poll(() => page.getByRole('switch', { name: 'Liquid glass' }).count()).toBe(0);
    await page.getByRole('button', { name: 'Light' }).click();
    await expect.poll(() => page.evaluate(() => document.documentElement.dataset.theme)).toBe('light');
    await page.screenshot({ path: join(shots, 'settings-appearance-classic-light.png') });
    await page.context().close();
  });

  test('each page of the sheet draws', async () => {
    const page = await open();
    await openSettings(page);
    for (const name of ['General', 'Downloads', 'Connection', 'Proxy', 'Speed & queues', 'File types & capture', 'Categories',
      'Browser integration', 'Video & streams', 'AI models', 'Scheduler', 'Notifications & sounds', 'Security & antivirus', 'Advanced',
      'Keyboard shortcuts', 'Updates', 'About Vandu']) {
      await page.locator('.snav__button', { hasText: name }).click();
      await expect.poll(() => heading(page)).toBe(name);
      await page.screenshot({ path: join(shots, `settings-${name.replace(/\W+/g, '-').toLowerCase()}.png`) });
    }
    await page.context().close();
  });
});
