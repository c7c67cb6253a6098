// The sidebar, the status bar and the category editor in the built pages on the mock: counts and
// menus, the collapsed state over a reload and across pages, the status bar's polling on the page
// clock, and saving and deleting categories. Writes e2e/screenshots/main-sidebar-{dark,light}.png
// (not committed).

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, test } from 'vitest';
import type { Category, DownloadItem } from '../shell/records/generated';
import type { MockSetup } from '../shell/bridge/mock/mock_transport';
import { settledDialog } from './support/dialog';
import { mockCalls, openPage } from './support/open_page';
import { uiDir } from './support/page_server';
import { sampleItems } from './support/sample_items';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();
const shots = join(uiDir, 'e2e', 'screenshots');
beforeAll(() => mkdirSync(shots, { recursive: true }));

const still = (): DownloadItem[] => sampleItems().map((i) => ({ ...i, status: i.status === 'downloading' ? 'paused' : i.status }));

const open = (setup: MockSetup = {}, clock = false, storage: Record<string, string> = {}) =>
  openPage(suite.browser, suite.origin, '#/', {
    shown: '.sidebar', clock, setup: { items: still(), ...setup }, storage, viewport: { width: 1180, height: 720 },
  });

const sent = (page: Page, cmd: string) =>
  page.evaluate((c) => window.__vanduMock!.log.filter((call) => call.cmd === c).map((call) => call.args), cmd);
const entry = (page: Page, view: string) => page.locator(`.side-item[data-view="${view}"]`);
const view = (page: Page) => page.evaluate(() => window.__vanduItemStore!.getState().view);
const status = (page: Page, name: string) => page.locator(`[data-status="${name}"]`);
const shownText = async (page: Page, name: string) => (await status(page, name).textContent())?.trim();
const emit = (page: Page, event: unknown) => page.evaluate((e) => window.__vanduMock!.emit(e), event);

describe('status bar', () => {
  test('polls free space, next starts and the browser at once, every 60 s and when the queues change', async () => {
    const page = await open({ answer: { next_schedule_runs: [['main', null], ['q-mgr2k3l0', '2026-03-04 01:30']] } }, true);
    // The connect banner asks for the integration status too: at once and every 15 s.
    const polled = async () => Promise.all(['free_space', 'next_schedule_runs', 'integration_status'].map((c) => mockCalls(page, c)));
    await expect.poll(polled).toEqual([1, 1, 1 + 1]);
    expect(await sent(page, 'free_space')).toEqual([{ path: '/home/u/Downloads' }]);
    await page.clock.runFor(59_000);
    expect(await polled()).toEqual([1, 1, 1 + 4]);
    await page.clock.runFor(1_000);
    expect(await polled()).toEqual([2, 2, 2 + 5]);
    const queues = await page.evaluate(() => window.__vanduItemStore!.getState().queues);
    await emit(page, { type: 'queuesChanged', payload: queues.map((q) => ({ ...q, running: false })) });
    await expect.poll(polled).toEqual([3, 3, 3 + 5]);
    // Another day's start: its hours and minutes only; the queue's stored name.
    await expect.poll(() => shownText(page, 'next')).toBe('Night at 01:30');
    await expect.poll(() => shownText(page, 'free')).toBe('256 GB free');
    await expect.poll(() => shownText(page, 'browser')).toBe('Browser not connected');
    await page.context().close();
  });

  test('with no default folder nothing is polled: no free space, no next start, not connected', async () => {
    const page = await open({ settings: { downloads: { defaultDir: '' } },
      answer: { next_schedule_runs: [['main', '2026-03-01 12:00']], integration_status: { extensionConnected: true, browsers: [] } } }, true);
    // The connect banner's first ask, made once it is up, before the clock moves on.
    await expect.poll(() => mockCalls(page, 'integration_status')).toBe(1);
    await page.clock.runFor(120_000);
    expect(await mockCalls(page, 'free_space') + await mockCalls(page, 'next_schedule_runs')).toBe(0);
    // Only the connect banner's own polls: at once and every 15 s.
    expect(await mockCalls(page, 'integration_status')).toBe(1 + 8);
    expect(await status(page, 'free').count()).toBe(0);
    expect(await status(page, 'next').count()).toBe(0);
    await expect.poll(() => shownText(page, 'browser')).toBe('Browser not connected');
    await page.context().close();
  });

  test('counts active and queued outside the trash; the limiter toggles with its toast; an extension heard lately connects', async () => {
    const items = [
      ...still().slice(0, 3).map((i, n) => ({ ...i, id: `q${n}`, status: 'queued' as const })),
      { ...still()[3]!, id: 'gone', status: 'queued' as const, trashed: true },
      { ...still()[4]!, id: 'r', status: 'processing' as const, downloaded: 0 },
    ];
    // On the page clock, so that the mock's progress does not finish the processing item.
    const page = await open({ items, answer: { integration_status: { extensionConnected: true, browsers: [{ registered: true }] } } }, true);
    await expect.poll(() => shownText(page, 'counts')).toBe('1 active · 3 queued');
    await expect.poll(() => shownText(page, 'browser')).toBe('Browser connected');
    await expect.poll(() => shownText(page, 'limiter')).toBe('Off');
    await status(page, 'limiter').click();
    await expect.poll(() => shownText(page, 'limiter')).toBe('Limit 5.0 MB/s');
    await page.locator('.toast__title', { hasText: 'Speed limiter on' }).waitFor();
    expect(await mockCalls(page, 'toggle_speed_limiter')).toBe(1);
    await page.context().close();
  });
});

describe('sidebar', () => {
  test('counts per view; deleting the shown category or queue keeps the view; Empty trash disabled at 0', async () => {
    const page = await open();
    const items = await page.evaluate(() => Object.values(window.__vanduItemStore!.getState().items));
    const shown = items.filter((i) => !i.trashed);
    expect(await entry(page, 'all/').locator('.side-item__count').textContent()).toBe(String(shown.length));
    expect(await entry(page, 'trash/').locator('.side-item__count').textContent()).toBe(String(items.length - shown.length));

    // A category of its own, shown, then deleted from its menu.
    await emit(page, { type: 'categoriesChanged', payload: [...await page.evaluate(() => window.__vanduItemStore!.getState().categories)] });
    await entry(page, 'category/isos').click();
    await entry(page, 'category/isos').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Delete category' }).click();
    await expect.poll(() => entry(page, 'category/isos').count()).toBe(0);
    expect(await view(page)).toEqual({ kind: 'category', id: 'isos' });
    expect(await sent(page, 'delete_category')).toEqual([{ id: 'isos' }]);

    await entry(page, 'category/video').click({ button: 'right' });
    expect(await page.getByRole('menuitem', { name: 'Delete category' }).getAttribute('aria-disabled')).toBe('true');
    await page.keyboard.press('Escape');

    await entry(page, 'queue/q-mgr2k3l0').click();
    await entry(page, 'queue/q-mgr2k3l0').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Delete queue' }).click();
    await expect.poll(() => entry(page, 'queue/q-mgr2k3l0').count()).toBe(0);
    expect(await view(page)).toEqual({ kind: 'queue', id: 'q-mgr2k3l0' });

    // Empty the trash, then its entry's menu offers it disabled.
    await entry(page, 'trash/').click({ button: 'right' });
    const empty = page.getByRole('menuitem', { name: 'Empty trash' });
    if ((await empty.getAttribute('aria-disabled')) !== 'true') {
      await empty.click();
      await expect.poll(() => entry(page, 'trash/').locator('.side-item__count').textContent()).toBe('0');
      await entry(page, 'trash/').click({ button: 'right' });
    }
    expect(await page.getByRole('menuitem', { name: 'Empty trash' }).getAttribute('aria-disabled')).toBe('true');
    await page.context().close();
  });

  test('"Start queue" on an empty queue announces the queue finished and leaves it stopped', async () => {
    const page = await open({ items: [] });
    await entry(page, 'queue/main').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Start queue' }).click();
    await page.locator('.toast', { hasText: 'Main queue finished' }).waitFor();
    expect(await page.locator('.toast', { hasText: 'Something went wrong' }).count()).toBe(0);
    await page.context().close();
  });

  test('categories switched off in a category view show all downloads', async () => {
    const page = await open();
    await entry(page, 'category/video').click();
    await page.evaluate(() => window.__vanduMock!.log.length);
    await page.evaluate(() => {
      const s = window.__vanduItemStore!.getState();
      s.applySettings({ ...s.settings!, appearance: { ...s.settings!.appearance, showCategories: false } });
    });
    await expect.poll(() => view(page)).toEqual({ kind: 'all' });
    expect(await entry(page, 'category/video').count()).toBe(0);
    await page.context().close();
  });

  test('collapsed stays collapsed over a reload, and a second page follows', async () => {
    const page = await open();
    const other = await page.context().newPage();
    await other.goto(`${suite.origin}/index.html#/`);
    await other.locator('.sidebar').waitFor();
    await page.getByRole('button', { name: 'Collapse sidebar' }).click();
    await expect.poll(() => page.evaluate(() => [document.documentElement.dataset.sidebar, localStorage.getItem('vandu.sidebar')]))
      .toEqual(['collapsed', 'collapsed']);
    await expect.poll(() => other.evaluate(() => document.documentElement.dataset.sidebar)).toBe('collapsed');
    await other.getByRole('button', { name: 'Expand sidebar' }).waitFor();
    // Collapsed, an entry is an icon button named by its label.
    await page.getByRole('button', { name: 'All downloads' }).waitFor();
    await page.reload();
    await page.locator('.sidebar').waitFor();
    await expect.poll(() => page.evaluate(() => document.documentElement.dataset.sidebar)).toBe('collapsed');
    await page.getByRole('button', { name: 'Expand sidebar' }).click();
    await expect.poll(() => page.evaluate(() => localStorage.getItem('vandu.sidebar'))).toBe('expanded');
    await expect.poll(() => other.evaluate(() => document.documentElement.dataset.sidebar ?? null)).toBe(null);
    await page.context().close();
  });
});

describe('category editor', () => {
  const dialog = (page: Page) => page.getByRole('dialog');
  const newCategory = async (page: Page) => {
    await page.getByRole('button', { name: 'New category' }).click();
    await settledDialog(page);
  };

  test('a new category: id from the name, unique beside a built-in; extensions; an empty folder is null', async () => {
    const page = await open();
    await newCategory(page);
    const create = dialog(page).getByRole('button', { name: 'Create category' });
    await page.getByLabel('Category name').fill('  ');
    expect(await create.isDisabled()).toBe(true);
    await page.getByLabel('Category name').press('Enter');
    expect(await mockCalls(page, 'upsert_category')).toBe(0);

    await page.getByLabel('Category name').fill('My Fonts!');
    await page.getByLabel('Extensions').fill('.TTF, otf; woff2  .eot');
    await dialog(page).getByRole('radio', { name: 'file-font' }).click();
    await page.getByLabel('Category name').press('Enter');
    await expect.poll(() => dialog(page).count()).toBe(0);
    const [first] = (await sent(page, 'upsert_category')) as { category: Category }[];
    expect(first!.category).toEqual({ id: 'my-fonts-', name: 'My Fonts!', icon: 'file-font',
      extensions: ['ttf', 'otf', 'woff2', 'eot'], saveDir: null, builtin: false, position: 2 });
    await entry(page, 'category/my-fonts-').waitFor();

    await newCategory(page);
    await page.getByLabel('Category name').fill('Video');
    await dialog(page).getByRole('button', { name: 'Create category' }).click();
    await entry(page, 'category/video-2').waitFor();
    const video = await page.evaluate(() => window.__vanduItemStore!.getState().categories.find((c) => c.id === 'video'));
    expect(video).toMatchObject({ name: 'Video', builtin: true, icon: 'cat-video', extensions: ['mp4', 'mkv', 'webm'] });
    await page.context().close();
  });

  test('a built-in category offers no Delete and keeps its stored icon; a refused save keeps the input', async () => {
    const page = await open();
    const categories = await page.evaluate(() => window.__vanduItemStore!.getState().categories);
    const music = { id: 'music', name: 'Music', icon: 'cat-music', extensions: ['mp3'], saveDir: null, builtin: true, position: 1 };
    await emit(page, { type: 'categoriesChanged', payload: [...categories, music] });
    await entry(page, 'category/music').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Edit category…' }).click();
    await settledDialog(page);
    expect(await dialog(page).getByRole('button', { name: 'Delete' }).count()).toBe(0);
    expect(await dialog(page).getByRole('radio', { name: 'music' }).getAttribute('aria-checked')).toBe('true');

    await page.evaluate(() => window.__vanduMock!.fail('upsert_category', 'disk full'));
    await page.getByLabel('Save folder').fill('/music');
    await dialog(page).getByRole('button', { name: 'Save' }).click();
    await page.locator('.toast', { hasText: 'disk full' }).waitFor();
    expect(await page.getByLabel('Save folder').inputValue()).toBe('/music');
    await page.evaluate(() => window.__vanduMock!.fail('upsert_category', null));
    await dialog(page).getByRole('button', { name: 'Save' }).click();
    await expect.poll(() => dialog(page).count()).toBe(0);
    const saved = (await sent(page, 'upsert_category')) as { category: Category }[];
    expect(saved.at(-1)!.category).toEqual({ ...music, saveDir: '/music' });

    // A custom category is deleted from the dialog.
    await entry(page, 'category/isos').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Edit category…' }).click();
    await dialog(page).getByRole('button', { name: 'Delete' }).click();
    await expect.poll(() => entry(page, 'category/isos').count()).toBe(0);
    await expect.poll(() => dialog(page).count()).toBe(0);
    await page.context().close();
  });
});

// Two grabber projects, one with found files and one not crawled yet.
const lookProjects = [
  { id: 'g1', name: 'Wallpapers', config: {}, createdAt: 1, updatedAt: 1,
    results: { files: [1, 2, 3, 4].map((n) => ({ url: `https://example.test/${n}.jpg`, fileName: `${n}.jpg`, size: 1000, mime: null, referer: '', depth: 1 })) } },
  { id: 'g2', name: 'Manuals', config: {}, results: null, createdAt: 2, updatedAt: 2 },
];

describe('the look', () => {
  for (const theme of ['dark', 'light'] as const) {
    test(`the main window with its sidebar and status bar, ${theme}`, async () => {
      const context = await suite.browser.browser.newContext({ viewport: { width: 1180, height: 720 }, colorScheme: theme });
      const page = await openPage(suite.browser, suite.origin, '#/', {
        shown: '.sidebar [data-view="all/"]', context, storage: { 'nuvex.ui': '{"bottomOpen":false}' },
        setup: { items: still(), settings: { appearance: { theme: 'system' } }, grabberProjects: lookProjects,
          answer: { next_schedule_runs: [['q-mgr2k3l0', '2026-03-02 01:00']] } },
      });
      await status(page, 'free').waitFor();
      await page.evaluate(() => document.fonts.ready.then(() => undefined));
      await page.screenshot({ path: join(shots, `main-sidebar-${theme}.png`), animations: 'disabled' });
      await page.getByRole('button', { name: 'Collapse sidebar' }).click();
      await page.screenshot({ path: join(shots, `main-sidebar-collapsed-${theme}.png`), animations: 'disabled' });
      await page.getByRole('button', { name: 'New category' }).count();
      await page.getByRole('button', { name: 'Expand sidebar' }).click();
      // The expanded sidebar is drawn anew: a click before then can land on the collapsed one's
      // button as it goes, and nothing opens.
      await page.getByRole('button', { name: 'Collapse sidebar' }).waitFor();
      await page.getByRole('button', { name: 'New category' }).click();
      await page.getByLabel('Category name').fill('Fonts');
      await page.screenshot({ path: join(shots, `category-editor-${theme}.png`), animations: 'disabled' });
      await context.close();
    });
  }
});
