// The look a person meets: the main window's empty layout and an auxiliary window's frame with an
// open menu and dialog, in dark and light, glass and classic, and right to left. Screenshots go to
// e2e/screenshots/ (not committed).

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, test } from 'vitest';
import { uiDir } from './support/page_server';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();
const shots = join(uiDir, 'e2e', 'screenshots');

beforeAll(() => mkdirSync(shots, { recursive: true }));

type Look = { theme: 'dark' | 'light'; style: 'glass' | 'classic'; language?: string };

// A page with no downloads in the given look.
async function openLooking(look: Look, path: string, size = { width: 1180, height: 720 }): Promise<Page> {
  const context = await suite.browser.browser.newContext({ viewport: size, colorScheme: look.theme });
  await context.addInitScript(({ style, language }) => {
    window.localStorage.setItem('vandu.uiStyle', style);
    // The theme follows the emulated colour scheme.
    const settings: Record<string, unknown> = { appearance: { theme: 'system' }, onboardingDone: true };
    if (language) settings.general = { language };
    (window as unknown as { __vanduMockSetup: unknown }).__vanduMockSetup = { items: [], settings };
  }, look);
  const page = await context.newPage();
  await page.goto(`${suite.origin}/index.html${path}`);
  await page.evaluate(() => document.fonts.ready.then(() => undefined));
  return page;
}

const name = (look: Look, what: string) => `${what}-${look.theme}-${look.style}${look.language ? `-${look.language}` : ''}.png`;

describe('the look', () => {
  const mains: Look[] = [
    { theme: 'dark', style: 'glass' },
    { theme: 'light', style: 'glass' },
    { theme: 'dark', style: 'classic' },
    { theme: 'light', style: 'classic' },
  ];
  for (const look of mains) {
    test(`the main window's empty layout, ${look.theme} ${look.style}`, async () => {
      const page = await openLooking(look, '#');
      await page.getByRole('group', { name: 'Window' }).waitFor();
      await expect.poll(() => page.evaluate(() => document.documentElement.dataset.ui)).toBe(look.style);
      await expect.poll(() => page.evaluate(() => document.documentElement.dataset.theme)).toBe(look.theme);
      await page.screenshot({ path: join(shots, name(look, 'main')), animations: 'disabled' });
      await page.context().close();
    });
  }

  test('the main window right to left, in Arabic: the sidebar and the caption mirrored', async () => {
    const look: Look = { theme: 'dark', style: 'glass', language: 'ar' };
    const page = await openLooking(look, '#');
    const caption = page.locator('.caption__buttons');
    await caption.waitFor();
    await expect.poll(() => page.evaluate(() => document.documentElement.dir)).toBe('rtl');
    const sidebar = (await page.locator('[data-region="sidebar"]').boundingBox())!;
    const buttons = (await caption.boundingBox())!;
    expect(sidebar.x).toBeGreaterThan(1180 / 2);
    expect(buttons.x).toBeLessThan(1180 / 2);
    await page.screenshot({ path: join(shots, name(look, 'main')), animations: 'disabled' });
    await page.context().close();
  });

  for (const look of [mains[0]!, mains[1]!, mains[2]!]) {
    test(`an auxiliary window's frame with its menu and dialog, ${look.theme} ${look.style}`, async () => {
      const page = await openLooking(look, '?gallery=frame#addurl', { width: 640, height: 460 });
      await page.locator('[data-frame="gallery"]').waitFor();
      await page.screenshot({ path: join(shots, name(look, 'frame')), animations: 'disabled' });
      await page.getByRole('button', { name: 'More' }).click();
      await page.getByRole('menuitem', { name: 'Move to' }).hover();
      await page.getByRole('menuitemcheckbox', { name: 'Night queue' }).waitFor();
      await page.screenshot({ path: join(shots, name(look, 'frame-menu')), animations: 'disabled' });
      await page.keyboard.press('Escape');
      await page.keyboard.press('Escape');
      await page.getByRole('button', { name: 'Open dialog' }).click();
      await page.getByRole('dialog').waitFor();
      await page.screenshot({ path: join(shots, name(look, 'frame-dialog')), animations: 'disabled' });
      await page.context().close();
    });
  }
});
