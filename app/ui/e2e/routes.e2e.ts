// The built pages on the mock back end: one chunk per view, and where the web view's own context
// menu stays.

import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { uiDir } from './support/page_server';
import { pagesAndBrowser } from './support/suite';

// Every view module's name, as its chunk is named.
const viewNames = ['main', 'windows'].flatMap((folder) =>
  readdirSync(join(uiDir, folder))
    .filter((file) => /^[A-Z]\w*Window\.tsx$/.test(file))
    .map((file) => file.replace(/\.tsx$/, '')),
);

const suite = pagesAndBrowser();

async function open(fragment: string): Promise<{ page: Page; requests: string[]; errors: string[] }> {
  const page = await suite.browser.newPage();
  const requests: string[] = [];
  const errors: string[] = [];
  page.on('request', (request) => requests.push(new URL(request.url()).pathname));
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  await page.goto(`${suite.origin}/index.html${fragment}`);
  return { page, requests, errors };
}

describe('routes', () => {
  test('#addurl loads its own view chunk and no other view', async () => {
    expect(viewNames).toContain('AddUrlWindow');
    expect(viewNames.length).toBeGreaterThan(5);
    const { page, requests, errors } = await open('#addurl');
    await page.locator('[data-view="addurl"]').waitFor();
    const scripts = requests.filter((path) => path.endsWith('.js'));
    expect(scripts.some((path) => path.includes('/AddUrlWindow-'))).toBe(true);
    const others = viewNames.filter((name) => name !== 'AddUrlWindow');
    expect(scripts.filter((path) => others.some((name) => path.includes(`/${name}-`)))).toEqual([]);
    expect(errors).toEqual([]);
    await page.close();
  });

  test('a change of the fragment swaps the view in the same page', async () => {
    const { page } = await open('#mini');
    await page.locator('[data-view="mini"]').waitFor();
    await page.evaluate(() => (window.location.hash = '#details/7'));
    await page.locator('[data-view="details"]').waitFor();
    await expect.poll(() => page.evaluate(() => document.documentElement.dataset.window)).toBe('details');
    await page.close();
  });

  test('the main window sends its language at start and after a change of the setting', async () => {
    const { page } = await open('#/');
    await page.locator('[data-view="main"]').waitFor();
    const sent = () =>
      page.evaluate(() => window.__vanduMock!.log.filter((c) => c.cmd === 'set_ui_language').map((c) => c.args));
    await expect.poll(sent).toEqual([{ language: 'en' }]);
    await page.evaluate(() => window.__vanduInvoke!('update_settings', { patch: { general: { language: 'pt-BR' } } }));
    await expect.poll(sent).toEqual([{ language: 'en' }, { language: 'pt' }]);
    await expect.poll(() => page.evaluate(() => document.documentElement.lang)).toBe('pt');
    await page.close();
  });

  test('the context menu is suppressed on the page but not in a text input or over selected text', async () => {
    const { page } = await open('#tools');
    await page.locator('[data-view="tools"]').waitFor();
    await page.evaluate(() => {
      const add = (html: string) => document.body.insertAdjacentHTML('beforeend', html);
      add('<input id="text" type="text" value="some text" style="position:fixed;top:200px;left:20px">');
      add('<input id="box" type="checkbox" style="position:fixed;top:240px;left:20px">');
      add('<p id="words" style="position:fixed;top:280px;left:20px;user-select:text">selectable words here</p>');
      add('<p id="other" style="position:fixed;top:340px;left:20px;user-select:text">other words</p>');
      window.addEventListener('contextmenu', (event) => {
        (window as unknown as { menuSuppressed: boolean }).menuSuppressed = event.defaultPrevented;
      });
    });
    const suppressed = async (selector: string) => {
      await page.click(selector, { button: 'right' });
      return page.evaluate(() => (window as unknown as { menuSuppressed: boolean }).menuSuppressed);
    };
    expect(await suppressed('[data-view="tools"] h3')).toBe(true);
    expect(await suppressed('#text')).toBe(false);
    expect(await suppressed('#box')).toBe(true);
    await page.evaluate(() => {
      const range = document.createRange();
      range.selectNodeContents(document.getElementById('words')!);
      window.getSelection()!.removeAllRanges();
      window.getSelection()!.addRange(range);
    });
    expect(await suppressed('#words')).toBe(false);
    await page.evaluate(() => {
      const range = document.createRange();
      range.selectNodeContents(document.getElementById('words')!);
      window.getSelection()!.removeAllRanges();
      window.getSelection()!.addRange(range);
    });
    expect(await suppressed('#other')).toBe(true);
    await page.close();
  });
});
