// The tools window on the mock back end: both tabs with files, a ZIP job's row through Stop and
// "Clear finished", and the remembered preset after reopening.

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { openPage } from './support/open_page';
import { uiDir } from './support/page_server';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();
const hex = (text: string) => Buffer.from(text, 'utf8').toString('hex');
const fragment = (tab: string, paths: string[]) => `#tools/${tab}/${hex(JSON.stringify({ tab, paths }))}`;
const open = (frag: string) => openPage(suite.browser, suite.origin, frag, { shown: '[data-view="tools"]', viewport: { width: 560, height: 640 } });
const calls = (page: Page, cmd: string) =>
  page.evaluate((c) => window.__vanduMock!.log.filter((call) => call.cmd === c).map((call) => call.args), cmd);

async function screenshot(page: Page, name: string): Promise<void> {
  const shots = join(uiDir, 'e2e', 'screenshots');
  mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: join(shots, name) });
}

describe('tools window', () => {
  test('a video and a picture offer only ZIP; the job row follows to Stopped and is cleared', async () => {
    const page = await open(fragment('convert', ['/home/u/clip.mp4', '/home/u/photo.jpg']));
    const choices = page.getByRole('radiogroup', { name: 'Convert to' }).getByRole('radio');
    await expect.poll(() => choices.allTextContents()).toEqual(['ZIPAll files in one']);
    await expect.poll(() => page.getByText('Pick files to see what they can become.').count()).toBe(0);
    await screenshot(page, 'tools-convert-files.png');
    await page.getByRole('button', { name: 'Pack into ZIP' }).click();
    await expect.poll(() => calls(page, 'media_start')).toEqual([{ request: { op: 'zip', paths: ['/home/u/clip.mp4', '/home/u/photo.jpg'] } }]);
    await expect.poll(() => page.getByText('Waiting…').count()).toBe(1);
    await screenshot(page, 'tools-job-queued.png');
    await page.getByRole('button', { name: 'Stop' }).click();
    await expect.poll(() => calls(page, 'media_cancel')).toEqual([{ id: 'm1' }]);
    await expect.poll(() => page.getByText('Stopped').count()).toBe(1);
    await page.getByRole('button', { name: 'Clear finished' }).click();
    await expect.poll(() => page.getByText('Recent').count()).toBe(0);
    await page.close();
  });

  test('the shrink tab forecasts each file and remembers the preset', async () => {
    const page = await open(fragment('shrink', ['/home/u/clip.mp4', '/home/u/photo.jpg']));
    await expect.poll(() => calls(page, 'media_plan').then((c) => c.length), { timeout: 5000 }).toBeGreaterThan(0);
    await screenshot(page, 'tools-shrink-files.png');
    await expect.poll(() => page.getByText('Already under 20 MB: nothing to do.').count()).toBe(1);
    await expect.poll(() => page.getByText('1080p → 720p').count()).toBe(1);
    await screenshot(page, 'tools-shrink-files.png');
    await page.getByRole('radio', { name: /WhatsApp/ }).click();
    await expect.poll(() => calls(page, 'media_plan').then((c) => (c.at(-1) as { targetBytes?: number } | undefined)?.targetBytes)).toBe(16_000_000);
    await page.reload();
    await page.locator('[data-view="tools"]').waitFor();
    await expect.poll(() => page.getByRole('radio', { name: /WhatsApp/ }).getAttribute('aria-checked')).toBe('true');
    await page.close();
  });
});
