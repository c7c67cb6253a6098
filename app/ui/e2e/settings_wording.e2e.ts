// The settings sheet's wording and layout on the mock: Linux words where the sheet had Windows
// ones, the two interface styles and "Liquid glass" explained in one group in every language, each
// section opening at its top, and accent swatches that show, and give, two distinct colours.
// Writes e2e/screenshots/settings-wording-*.png (not committed).

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, test } from 'vitest';
import { LANGUAGES } from '../texts/languages';
import { settledDialog } from './support/dialog';
import { openPage } from './support/open_page';
import { uiDir } from './support/page_server';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();
const shots = join(uiDir, 'e2e', 'screenshots');
beforeAll(() => mkdirSync(shots, { recursive: true }));

const open = (general: Record<string, unknown> = {}, appearance: Record<string, unknown> = {}, storage: Record<string, string> = {}) =>
  openPage(suite.browser, suite.origin, '#/', {
    shown: '.sidebar', storage, viewport: { width: 1280, height: 820 },
    setup: { settings: { lastSeenVersion: '1.0.9', general, appearance } },
  });

async function openSettings(page: Page, section?: string) {
  await page.evaluate((s) => window.__vanduUiStore!.getState().openSheet(s ? { kind: 'settings', section: s } : { kind: 'settings' }), section);
  await settledDialog(page);
}

const heading = (page: Page) => page.locator('.shead').textContent();
const column = (page: Page) => page.locator('.scontent');

// Terms of Windows that mean nothing on Linux, as the sheet used to show them.
const WINDOWS_TERMS = ['Mica', 'Battery saver', 'Select Folder', 'Close Chrome or Edge', 'Start with Windows', 'Downloads\\'];

test('no section speaks of Windows: every section, and the hints of the graphics and video pages', async () => {
  const page = await open();
  await openSettings(page);
  const count = await page.locator('.snav__button').count();
  const found: string[] = [];
  for (let n = 0; n < count; n++) {
    await page.locator('.snav__button').nth(n).click();
    const name = await page.locator('.snav__button').nth(n).textContent();
    await expect.poll(() => heading(page)).toBe(name);
    const text = await page.locator('.sbody').innerText();
    for (const term of WINDOWS_TERMS) if (text.includes(term)) found.push(`${name}: ${term}`);
  }
  expect(found).toEqual([]);

  await page.locator('.snav__button', { hasText: 'Appearance & performance' }).click();
  await page.locator('.srow', { hasText: 'Follow power saver' }).waitFor();
  await page.getByRole('tab', { name: 'Power saver' }).waitFor();
  await page.locator('.snav__button', { hasText: 'Video & streams' }).click();
  await expect.poll(() => page.locator('.srow', { hasText: 'Cookies from browser' }).locator('.srow__t2').textContent())
    .toBe('Needed for age-restricted or members-only videos. Sign in to the site in that browser first.');
  await page.locator('.snav__button', { hasText: 'Browser integration' }).click();
  await page.getByText('In the window that opens, press Ctrl+L, paste the path and press Enter.').first().waitFor();
  await page.context().close();
});

describe('the interface style and "Liquid glass" in one group', () => {
  test.each(LANGUAGES.map((l) => l.code))('%s: the hint names both styles, the switch sits under them and only with glass', async (language) => {
    const page = await open({ language });
    await openSettings(page, 'appearance');
    const group = page.locator('.group').first();
    const styleRow = group.locator('.srow').first();
    const tabs = await styleRow.getByRole('tab').allTextContents();
    expect(tabs).toHaveLength(2);
    const hint = (await styleRow.locator('.srow__t2').textContent()) ?? '';
    for (const style of tabs) expect(hint).toContain(style);
    // The group holds the interface row, "Liquid glass" and motion; no other group has a switch of glass.
    expect(await group.locator('.srow').count()).toBe(3);
    expect(await group.getByRole('switch').count()).toBe(1);
    if (language === 'en' || language === 'ar') await page.screenshot({ path: join(shots, `settings-wording-appearance-${language}.png`) });
    await styleRow.getByRole('tab').nth(1).click();
    await expect.poll(() => group.getByRole('switch').count()).toBe(0);
    expect(await group.locator('.srow').count()).toBe(2);
    await page.context().close();
  });
});

test('each section opens at its top, also when the last one was scrolled down', async () => {
  const page = await open();
  await openSettings(page, 'general');
  await column(page).evaluate((el) => el.scrollTo({ top: el.scrollHeight }));
  await expect.poll(() => column(page).evaluate((el) => el.scrollTop)).toBeGreaterThan(100);
  for (const name of ['Downloads', 'Video & streams', 'Advanced']) {
    await page.locator('.snav__button', { hasText: name }).click();
    await expect.poll(() => heading(page)).toBe(name);
    await expect.poll(() => column(page).evaluate((el) => el.scrollTop)).toBe(0);
    await column(page).evaluate((el) => el.scrollTo({ top: el.scrollHeight }));
  }
  await page.context().close();
});

// sRGB text ("rgb(r, g, b)") to CIE L*a*b* (D65), for the colour difference ΔE (CIE76).
function lab(rgb: string): [number, number, number] {
  const [r, g, b] = (rgb.match(/[\d.]+/g) ?? []).slice(0, 3).map((v) => {
    const c = Number(v) / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  }) as [number, number, number];
  const xyz = [(0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047, 0.2126 * r + 0.7152 * g + 0.0722 * b, (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883];
  const [fx, fy, fz] = xyz.map((v) => (v > 216 / 24389 ? Math.cbrt(v) : (v * 24389 / 27 + 16) / 116)) as [number, number, number];
  return [116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)];
}
const deltaE = (one: string, two: string) => Math.hypot(...lab(one).map((v, i) => v - lab(two)[i]!));

describe.each(['dark', 'light'] as const)('the accent swatches on the %s theme', (theme) => {
  test('each swatch shows the colour its accent gives, and the two accents are far apart', async () => {
    const page = await open({}, { theme });
    await openSettings(page, 'appearance');
    const swatch = (name: string) => page.getByRole('button', { name, exact: true });
    const drawn = (name: string) => swatch(name).evaluate((el) => getComputedStyle(el).backgroundColor);
    // What the accent in force gives: a primary button's fill colour is the accent's solid colour.
    const given = () => page.evaluate(() => {
      const probe = document.createElement('span');
      probe.style.color = 'var(--accent-solid)';
      document.body.append(probe);
      const colour = getComputedStyle(probe).color;
      probe.remove();
      return colour;
    });
    const shown = { nuvex: await drawn('Vandu'), graphite: await drawn('Graphite') };
    expect(await given()).toBe(shown.nuvex);
    await swatch('Graphite').click();
    await expect.poll(() => page.evaluate(() => document.documentElement.dataset.accent)).toBe('graphite');
    expect(await given()).toBe(shown.graphite);
    // ΔE above 20 is a difference no one misses at a glance.
    expect(deltaE(shown.nuvex, shown.graphite)).toBeGreaterThan(20);
    await page.screenshot({ path: join(shots, `settings-wording-accent-${theme}.png`) });
    await page.context().close();
  });
});
