// The pages in other languages on the mock: a change of `general.language` re-creates the main
// view in the new language without a reload; Arabic lays the windows out right to left with Latin
// digits, Vietnamese shows its diacritics. Screenshots of the main window, the capture window and
// the settings sheet in ar and vi go to e2e/screenshots/ (not committed).

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, test } from 'vitest';
import type { PendingCapture } from '../shell/records/generated';
import { ar } from '../texts/tables/ar';
import { cs } from '../texts/tables/cs';
import { vi } from '../texts/tables/vi';
import type { LanguageTable } from '../texts/tables';
import { settledDialog } from './support/dialog';
import { openPage } from './support/open_page';
import { uiDir } from './support/page_server';
import { sampleItems } from './support/sample_items';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();
const shots = join(uiDir, 'e2e', 'screenshots');
beforeAll(() => mkdirSync(shots, { recursive: true }));

const text = (table: LanguageTable, key: string) => table[key] as string;
const sentLanguages = (page: Page) =>
  page.evaluate(() => window.__vanduMock!.log.filter((c) => c.cmd === 'set_ui_language').map((c) => (c.args as { language: string }).language));

const capture: PendingCapture = {
  id: 'c9', source: 'manual', kind: 'http', url: 'https://files.example/report.pdf', finalUrl: null, fileName: 'report.pdf',
  size: 10 * 1024 * 1024, mime: 'application/pdf', resumable: true, category: 'video', saveDir: '/home/u/Downloads', referer: null,
  pageUrl: null, description: '', probing: false, probeError: null, exists: false, needsAuth: false,
};

const openIn = (language: string, fragment: string, shown: string, viewport = { width: 1280, height: 800 }) =>
  openPage(suite.browser, suite.origin, fragment, { shown, viewport, setup: { captures: [capture], settings: { general: { language } } } });

test('choosing Czech re-creates the main view in Czech without a reload and tells the back end once', async () => {
  const page = await openPage(suite.browser, suite.origin, '#/', { shown: '.sidebar', viewport: { width: 1280, height: 800 } });
  await expect.poll(() => sentLanguages(page)).toEqual(['en']);
  const before = await page.locator('[data-view="main"]').elementHandle();
  await page.evaluate(() => {
    (window as unknown as { sameDocument: boolean }).sameDocument = true;
  });
  await page.evaluate(() => window.__vanduInvoke!('update_settings', { patch: { general: { language: 'cs' } } }));
  await page.getByText(text(cs, 'All downloads'), { exact: true }).first().waitFor();
  await expect.poll(() => page.evaluate(() => document.documentElement.lang)).toBe('cs');
  expect(await before!.evaluate((node) => node.isConnected)).toBe(false);
  expect(await page.evaluate(() => (window as unknown as { sameDocument?: boolean }).sameDocument)).toBe(true);
  await expect.poll(() => sentLanguages(page)).toEqual(['en', 'cs']);
  await page.context().close();
});

describe.each([
  { language: 'ar', table: ar, dir: 'rtl' },
  { language: 'vi', table: vi, dir: 'ltr' },
])('$language', ({ language, table, dir }) => {
  // Arabic-Indic digits (both sets): the pages write Latin digits in every language.
  const nativeDigits = /[\u0660-\u0669\u06f0-\u06f9]/;

  test('the main window and its settings sheet', async () => {
    const page = await openIn(language, '#/', '.sidebar');
    await page.getByText(text(table, 'All downloads'), { exact: true }).first().waitFor();
    await page.evaluate(() => document.fonts.ready.then(() => undefined));
    await expect.poll(() => page.evaluate(() => document.documentElement.dir)).toBe(dir);
    const sidebar = (await page.locator('[data-region="sidebar"]').boundingBox())!;
    expect(sidebar.x > 640).toBe(dir === 'rtl');
    const shown = await page.locator('[data-view="main"]').innerText();
    expect(shown).toMatch(/\d/);
    expect(shown).not.toMatch(nativeDigits);
    await page.screenshot({ path: join(shots, `language-main-${language}.png`), animations: 'disabled' });
    await page.evaluate(() => window.__vanduUiStore!.getState().openSheet({ kind: 'settings' }));
    const sheet = await settledDialog(page);
    await sheet.getByText(text(table, 'Downloads'), { exact: true }).first().waitFor();
    await page.screenshot({ path: join(shots, `language-settings-${language}.png`), animations: 'disabled' });
    await page.context().close();
  });

  test('the capture window', async () => {
    const page = await openIn(language, `#capture/${capture.id}`, '[data-view="capture"]', { width: 640, height: 600 });
    await page.getByText(text(table, 'Download file'), { exact: true }).first().waitFor();
    await page.evaluate(() => document.fonts.ready.then(() => undefined));
    const shown = await page.locator('[data-view="capture"]').innerText();
    expect(shown).toContain('10');
    expect(shown).not.toMatch(nativeDigits);
    await page.screenshot({ path: join(shots, `language-capture-${language}.png`), animations: 'disabled' });
    await page.context().close();
  });
});

test('in Arabic at 1200×760 paths, addresses and sizes keep their own order and the built-in queue is translated', async () => {
  const items = sampleItems().map((item) => (item.status === 'downloading' ? { ...item, status: 'paused' as const } : item));
  const page = await openPage(suite.browser, suite.origin, '#/', {
    shown: '.sidebar', viewport: { width: 1200, height: 760 }, setup: { items, settings: { general: { language: 'ar' } } },
  });
  await page.getByText(text(ar, 'All downloads'), { exact: true }).first().waitFor();
  await page.evaluate(() => document.fonts.ready.then(() => undefined));
  await page.locator('.cell-name__file', { hasText: 'podcast-episode-212.mp3' }).click();
  await page.getByRole('tab', { name: text(ar, 'Info') }).click();
  const info = page.locator('.pane-info');
  await info.waitFor();
  await page.screenshot({ path: join(shots, 'language-main-ar-1200.png'), animations: 'disabled' });
  // Where the first and the last character of a value are drawn: a path starts at the left with
  // its slash, whatever the window's direction.
  const ends = (field: string) => info.locator(`[data-field="${field}"] .pane-info__text`).evaluate((node) => {
    const range = document.createRange();
    const text = node.firstChild!;
    range.setStart(text, 0);
    range.setEnd(text, 1);
    const first = range.getBoundingClientRect().left;
    range.setStart(text, text.textContent!.length - 1);
    range.setEnd(text, text.textContent!.length);
    return { first, last: range.getBoundingClientRect().left, direction: getComputedStyle(node).direction };
  });
  for (const field of [text(ar, 'Saved to'), text(ar, 'Address')]) {
    const drawn = await ends(field);
    expect(drawn.direction, field).toBe('ltr');
    expect(drawn.first, field).toBeLessThan(drawn.last);
  }
  expect(await info.locator(`[data-field="${text(ar, 'Queue')}"] .pane-info__text`).textContent()).toBe(text(ar, 'Main queue'));
  // A long Latin name is cut at its end, not its start.
  const name = page.locator('.cell-name__file', { hasText: 'debian-12.8.0' });
  expect(await name.evaluate((node) => getComputedStyle(node).direction)).toBe('ltr');
  await page.context().close();
});
