// The site grabber sheet in the built pages on the mock, which sends no crawl events of its own:
// each scenario plays the "grabber" events. A new project from its start page through the rules
// and the running crawl to the files it downloads; the crawl's two "finished" events (one toast,
// the stored sizes), also with the sheet opened between them; a stopped crawl; a failed start.
// Writes e2e/screenshots/grabber-{start,rules,crawl,results}-{dark,light}.png (not committed).

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, test } from 'vitest';
import type { MockSetup } from '../shell/bridge/mock/mock_transport';
import type { FoundFile, GrabberEvent, GrabberProject } from '../shell/records/generated';
import { settledDialog } from './support/dialog';
import { openPage } from './support/open_page';
import { uiDir } from './support/page_server';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();
const shots = join(uiDir, 'e2e', 'screenshots');
beforeAll(() => mkdirSync(shots, { recursive: true }));

const open = (theme: 'dark' | 'light' = 'dark', setup: MockSetup = {}) =>
  openPage(suite.browser, suite.origin, '#/', {
    shown: '.sidebar', viewport: { width: 1180, height: 800 },
    setup: { items: [], ...setup, settings: { appearance: { theme }, downloads: { defaultDir: '/home/me/Downloads' }, ...(setup.settings ?? {}) } },
  });

async function openSheet(page: Page, projectId?: string) {
  await page.evaluate((id) => window.__vanduUiStore!.getState().openSheet({ kind: 'grabber', projectId: id }), projectId);
  return settledDialog(page);
}

const sent = (page: Page, cmd: string) =>
  page.evaluate((c) => window.__vanduMock!.log.filter((call) => call.cmd === c).map((call) => call.args), cmd);
const emitGrabber = (page: Page, projectId: string, event: GrabberEvent) =>
  page.evaluate((payload) => window.__vanduMock!.emit({ type: 'grabber', payload }), { project_id: projectId, event });
const button = (page: Page, name: string) => page.getByRole('dialog').getByRole('button', { name, exact: true });
const shot = (page: Page, name: string) => page.screenshot({ path: join(shots, name) });

const site = 'http://gallery.test/';
const found = (name: string, depth = 1): FoundFile =>
  ({ url: `${site}media/${name}`, fileName: name, size: null, mime: null, referer: `${site}page-${depth}.html`, depth });
const names = ['sunset.jpg', 'harbour.png', 'lighthouse.JPG', 'map.pdf', 'tour.mp4', 'notes.txt', 'logo.svg', 'photos.zip', 'readme', 'dunes.webp'];

// Types the start page, sets the rules and starts; the id of the new project.
async function startNewProject(page: Page, theme: string): Promise<string> {
  const dialog = await openSheet(page);
  const address = dialog.getByPlaceholder('https://example.com/gallery/');
  expect(await address.evaluate((e) => e === document.activeElement)).toBe(true);
  await address.fill('gallery.test/photos');
  expect(await button(page, 'Next: rules').isDisabled()).toBe(true);
  await address.fill(site);
  expect(await dialog.getByPlaceholder('gallery.test').count()).toBe(1);
  await dialog.getByLabel('The site needs a login').check();
  await shot(page, `grabber-start-${theme}.png`);
  await dialog.getByLabel('The site needs a login').uncheck();
  await button(page, 'Next: rules').click();

  const extensions = dialog.getByRole('textbox', { name: 'Extensions' });
  for (const chip of ['Images', 'Video', 'Audio', 'Documents', 'Archives', 'Programs']) {
    const on = await button(page, chip).getAttribute('aria-pressed');
    if (on === 'true') await button(page, chip).click();
  }
  await expect.poll(() => extensions.inputValue()).toBe('');
  expect(await button(page, 'Start crawl').isDisabled()).toBe(true);
  await extensions.fill('.JPG, png');
  await dialog.getByRole('button', { name: 'Increase link depth' }).click();
  await extensions.blur();
  await expect.poll(() => extensions.inputValue()).toBe('jpg, png');
  await button(page, 'Images').click();
  await button(page, 'Documents').click();
  await page.getByRole('dialog').getByRole('tab', { name: 'Same host' }).click();
  await shot(page, `grabber-rules-${theme}.png`);
  await button(page, 'Start crawl').click();
  await dialog.getByRole('progressbar', { name: 'Crawl progress' }).waitFor();
  const [args] = (await sent(page, 'start_grabber')) as { projectId: string | null; name: string; config: Record<string, unknown> }[];
  expect(args).toMatchObject({ projectId: null, name: 'gallery.test', config: { startUrl: site, depth: 3, scope: 'sameHost', login: null } });
  expect((args!.config.extensions as string[]).slice(0, 2)).toEqual(['jpg', 'png']);
  const projects = (await page.evaluate(() => window.__vanduMock!.log.filter((c) => c.cmd === 'grabber_projects').length));
  expect(projects).toBeGreaterThan(0);
  return page.evaluate(() => window.__vanduItemStore!.getState().grabberProjects.at(-1)!.id);
}

describe('a new project', () => {
  test.each(['dark', 'light'] as const)('from the start page to its downloads (%s)', async (theme) => {
    const page = await open(theme);
    const id = await startNewProject(page, theme);
    const dialog = page.getByRole('dialog');

    await emitGrabber(page, 'another', { type: 'pageVisited', url: 'http://else.test/', depth: 0, pages: 40, queued: 0 });
    for (let i = 0; i < names.length; i++) {
      await emitGrabber(page, id, { type: 'pageVisited', url: `${site}page-${i}.html`, depth: 1, pages: i + 1, queued: 10 - i });
      await emitGrabber(page, id, { type: 'fileFound', file: found(names[i]!) });
    }
    await emitGrabber(page, id, { type: 'pageError', url: `${site}broken.html`, error: 'HTTP 404' });
    await dialog.locator('.grab-latest__file').nth(7).waitFor();
    await expect.poll(() => dialog.locator('.grab-latest__name').allTextContents()).toEqual(names.slice(2).reverse());
    await expect.poll(() => dialog.locator('.grab-figure__value').allTextContents()).toEqual(['10 / 2000', '1', '10', '1']);
    await expect.poll(() => dialog.locator('.grab-figure--warn').count()).toBe(1);
    await shot(page, `grabber-crawl-${theme}.png`);

    // The crawl's "finished": on to the files, no toast yet.
    const done: GrabberEvent = { type: 'finished', pages: 11, files: names.length, cancelled: false };
    await emitGrabber(page, id, done);
    await dialog.getByRole('checkbox', { name: 'Select all shown' }).waitFor();
    expect(await page.locator('.toast').count()).toBe(0);
    await expect.poll(() => dialog.locator('.grab-summary').textContent()).toBe('10 selected · 0 B');

    // The project's: one toast, and the stored files bring their sizes.
    const stored = names.map((n, i) => ({ ...found(n), size: (i + 1) * 1024 }));
    await page.evaluate(({ id, files }) => {
      const projects = window.__vanduItemStore!.getState().grabberProjects;
      window.__vanduMock!.answer('grabber_projects', projects.map((p) => (p.id === id ? { ...p, results: { files, pages: 11, running: false } } : p)));
    }, { id, files: JSON.parse(JSON.stringify(stored)) as unknown });
    await emitGrabber(page, id, done);
    await page.locator('.toast', { hasText: 'Crawl finished' }).waitFor();
    expect(await page.locator('.toast .toast__body').textContent()).toBe('10 files on 11 pages');
    await expect.poll(() => dialog.locator('.grab-summary').textContent()).toBe('10 selected · 55.0 KB');

    await dialog.getByRole('tab', { name: 'Images 5' }).click();
    await dialog.getByLabel('Filter results').fill('U');
    expect(await dialog.locator('.grab-row__name').allTextContents()).toEqual(['sunset.jpg', 'harbour.png', 'lighthouse.JPG', 'dunes.webp']);
    const all = dialog.getByRole('checkbox', { name: 'Select all shown' });
    await all.click();
    expect(await all.isChecked()).toBe(false);
    await dialog.getByRole('checkbox', { name: 'Select sunset.jpg' }).check();
    await expect.poll(() => all.evaluate((e) => (e as HTMLInputElement).indeterminate)).toBe(true);
    await dialog.getByRole('tab', { name: 'All 10' }).click();
    await dialog.getByLabel('Filter results').fill('');
    await dialog.getByText('Keep the site’s folder structure').click();
    expect(await dialog.locator('.grab-summary').textContent()).toBe('7 selected · 40.0 KB');
    await page.mouse.move(5, 5);
    await shot(page, `grabber-results-${theme}.png`);

    await button(page, 'Download selected').click();
    await page.locator('.toast', { hasText: '7 downloads added' }).waitFor();
    const [download] = (await sent(page, 'download_grabbed')) as { urls: string[]; saveDir: string | null; keepStructure: boolean }[];
    expect(download).toMatchObject({ projectId: id, saveDir: '/home/me/Downloads', keepStructure: true });
    expect(download!.urls).toHaveLength(7);
    expect(download!.urls).not.toContain(`${site}media/harbour.png`);
    expect(download!.urls).toContain(`${site}media/logo.svg`);
    await dialog.waitFor({ state: 'detached' });
    await expect.poll(() => page.evaluate(() => window.__vanduItemStore!.getState().view)).toEqual({ kind: 'grabber', id });
    await page.close();
  });
});

describe('a sheet opened between the run\'s two "finished" events', () => {
  // Closed before the crawl's "finished" (it comes while no sheet is open), or after it (the sheet
  // saw it and moved to the files); either way the reopened sheet toasts once, on the last.
  test.each(['before', 'after'] as const)('closed %s the crawl\'s "finished": one toast, on the last, and the files', async (closed) => {
    const page = await open();
    const id = await startNewProject(page, 'dark');
    const dialog = page.getByRole('dialog');
    for (let i = 0; i < 3; i++) {
      await emitGrabber(page, id, { type: 'pageVisited', url: `${site}page-${i}.html`, depth: 1, pages: i + 1, queued: 3 - i });
      await emitGrabber(page, id, { type: 'fileFound', file: found(names[i]!) });
    }
    await dialog.locator('.grab-latest__file').nth(2).waitFor();
    const done: GrabberEvent = { type: 'finished', pages: 3, files: 3, cancelled: false };
    const closeSheet = async () => {
      await dialog.getByRole('button', { name: 'Close' }).click();
      await dialog.waitFor({ state: 'detached' });
    };
    const refreshes = () => page.evaluate(() => window.__vanduMock!.log.filter((c) => c.cmd === 'grabber_projects').length);
    const before = await refreshes();
    if (closed === 'before') await closeSheet();
    await emitGrabber(page, id, done);
    if (closed === 'after') {
      await dialog.getByRole('checkbox', { name: 'Select all shown' }).waitFor();
      await closeSheet();
    }
    // The item store has taken the crawl's "finished" (it asks for the projects again).
    await expect.poll(refreshes).toBe(before + 1);
    expect(await page.locator('.toast').count()).toBe(0);

    // Reopened while the sizes are looked up: the stored project still runs, with no files yet.
    const reopened = await openSheet(page, id);
    expect(await reopened.locator('[aria-current="step"]').textContent()).toBe('1Start page');
    const stored = names.slice(0, 3).map((n, i) => ({ ...found(n), size: (i + 1) * 1024 }));
    await page.evaluate(({ id, files }) => {
      const projects = window.__vanduItemStore!.getState().grabberProjects;
      window.__vanduMock!.answer('grabber_projects', projects.map((p) => (p.id === id ? { ...p, results: { files, pages: 3, running: false } } : p)));
    }, { id, files: JSON.parse(JSON.stringify(stored)) as unknown });
    await emitGrabber(page, id, done);
    await page.locator('.toast', { hasText: 'Crawl finished' }).waitFor();
    expect(await page.locator('.toast .toast__body').textContent()).toBe('3 files on 3 pages');
    await expect.poll(() => reopened.locator('.grab-summary').textContent()).toBe('3 selected · 6.0 KB');
    expect(await reopened.locator('[aria-current="step"]').textContent()).toBe('4Download');
    expect(await page.locator('.toast').count()).toBe(1);
    await page.close();
  });
});

describe('a crawl', () => {
  test('stopped: "Stop crawl" asks, "Crawl stopped" and the files at once', async () => {
    const page = await open();
    const id = await startNewProject(page, 'dark');
    await emitGrabber(page, id, { type: 'fileFound', file: found('sunset.jpg') });
    await button(page, 'Stop crawl').click();
    await expect.poll(() => sent(page, 'stop_grabber')).toEqual([{ projectId: id }]);
    const stopped: GrabberEvent = { type: 'finished', pages: 1, files: 1, cancelled: true };
    await emitGrabber(page, id, stopped);
    await page.getByRole('dialog').getByRole('checkbox', { name: 'Select all shown' }).waitFor();
    await emitGrabber(page, id, stopped);
    await page.locator('.toast', { hasText: 'Crawl stopped' }).waitFor();
    expect(await page.locator('.toast').count()).toBe(1);
    await page.close();
  });

  test('a failed start stays on the rules with its toast', async () => {
    const page = await open('dark', { fail: { start_grabber: 'the store is read-only' } });
    const dialog = await openSheet(page);
    await dialog.getByPlaceholder('https://example.com/gallery/').fill(site);
    await button(page, 'Next: rules').click();
    await button(page, 'Start crawl').click();
    await page.locator('.toast', { hasText: 'Could not start the crawl' }).waitFor();
    expect(await page.locator('.toast .toast__body').textContent()).toBe('the store is read-only');
    expect(await button(page, 'Start crawl').isVisible()).toBe(true);
    await page.close();
  });

  test('a project with files opens on its results', async () => {
    const project: GrabberProject = {
      id: 'p-old', name: 'Old gallery', config: { startUrl: site }, createdAt: 1, updatedAt: 2,
      results: { files: [{ ...found('sunset.jpg'), size: 2048 }], pages: 4, running: false },
    } as unknown as GrabberProject;
    const page = await open('dark', { grabberProjects: [project] });
    const dialog = await openSheet(page, 'p-old');
    expect(await dialog.locator('.grab-summary').textContent()).toBe('1 selected · 2.0 KB');
    expect(await dialog.locator('[aria-current="step"]').textContent()).toBe('4Download');
    await page.close();
  });
});
