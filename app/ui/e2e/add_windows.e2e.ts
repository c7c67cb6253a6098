// The Add URL window and the capture window "Download file" on the mock, on Playwright's page
// clock: a typed link goes to `add_url`, the capture it made fills from `captureUpdated`, a new
// name is kept and the download starts; the free-space rule, cancelling and a failed confirm.
// Every decision the window sends is read by the C++ reader (`vandu-records read
// CaptureDecision`) when the tool is built. Screenshots of both windows, light and dark, go to
// e2e/screenshots/.

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import type { PendingCapture } from '../shell/records/generated';
import type { MockSetup } from '../shell/bridge/mock/mock_transport';
import { openPage } from './support/open_page';
import { readsAs } from './support/records_reader';
import { uiDir } from './support/page_server';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();

const MB10 = 10 * 1024 * 1024;

const readsAsDecision = (decision: unknown) => readsAs('CaptureDecision', decision);

// A window on the page clock, once the selector shows; light theme through the settings.
function openWindow(fragment: string, shown: string, setup: MockSetup = {}, theme: 'dark' | 'light' = 'dark'): Promise<Page> {
  return openPage(suite.browser, suite.origin, fragment, {
    shown, clock: true, viewport: { width: 640, height: fragment.startsWith('#addurl') ? 340 : 600 },
    setup: theme === 'light' ? { ...setup, settings: { appearance: { theme: 'light' } } } : setup,
  });
}

const calls = (page: Page, cmd: string) =>
  page.evaluate((c) => window.__vanduMock!.log.filter((call) => call.cmd === c).map((call) => call.args), cmd);
const closed = (page: Page) => page.evaluate(() => window.__vanduMock!.calls('plugin:window|close'));

async function screenshot(page: Page, name: string): Promise<void> {
  const shots = join(uiDir, 'e2e', 'screenshots');
  mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: join(shots, name) });
}

const probing: PendingCapture = {
  id: 'c9', source: 'manual', kind: 'http', url: 'https://files.example/report.pdf', finalUrl: null, fileName: 'report.pdf',
  size: null, mime: null, resumable: null, category: 'video', saveDir: '/home/u/Downloads', referer: null, pageUrl: null,
  description: '', probing: true, probeError: null, exists: false, needsAuth: false,
};
const known: PendingCapture = { ...probing, probing: false, size: MB10, mime: 'application/pdf', resumable: true };

describe('Add URL and Download file', () => {
  test('a typed link goes to add_url, its capture fills from captureUpdated, a new name is kept and it starts', async () => {
    const add = await openWindow('#addurl', '[data-view="addurl"]');
    const field = add.getByLabel('Download address');
    expect(await add.getByRole('button', { name: 'Continue' }).isDisabled()).toBe(true);
    await field.fill('https://files.example/report.pdf');
    await field.press('Enter');
    await expect.poll(() => closed(add)).toBe(1);
    expect(await calls(add, 'add_url')).toEqual([{ args: { url: 'https://files.example/report.pdf' } }]);
    // The capture add_url made, as the back end holds it for the capture window.
    const held = ((await add.evaluate(() => window.__vanduInvoke!('bootstrap'))) as { captures: PendingCapture[] }).captures;
    const made = held.filter((c) => c.url === 'https://files.example/report.pdf');
    expect(made).toHaveLength(1);
    await add.close();

    const capture = made[0]!;
    const page = await openWindow(`#capture/${capture.id}`, '[data-view="capture"]', {
      captures: [capture],
      probes: { [capture.url]: { findings: { size: MB10, mime: 'application/pdf; q=1', fileName: 'Quarterly report.pdf' } } },
    });
    const name = page.getByLabel('File name');
    await expect.poll(() => name.inputValue()).toBe('report.pdf');
    expect(await page.locator('.capture-badge').first().textContent()).toBe('Checking…');
    expect(await page.locator('.capture-card__figure').textContent()).toBe('…');
    await page.clock.runFor(300);
    await expect.poll(() => page.locator('.capture-card__figure').textContent()).toBe('10.0 MB');
    expect(await page.locator('.capture-badge').allTextContents()).toEqual(['Resumable', 'application/pdf', 'files.example']);
    expect(await name.inputValue()).toBe('Quarterly report.pdf');
    await name.fill('Q1.pdf');
    // A newer proposal leaves the typed name; the badges follow it.
    await page.evaluate((c) => window.__vanduMock!.emit({ type: 'captureUpdated', payload: c }),
      { ...capture, probing: false, fileName: 'other.pdf', size: MB10, resumable: false });
    await expect.poll(() => page.locator('.capture-badge').first().textContent()).toBe('Not resumable');
    expect(await name.inputValue()).toBe('Q1.pdf');
    await page.getByRole('button', { name: 'Start download' }).click();
    await expect.poll(() => closed(page)).toBe(1);
    const [sent] = (await calls(page, 'confirm_capture')) as [{ decision: object }];
    expect(sent.decision).toEqual({
      id: capture.id, mode: { type: 'now' }, fileName: 'Q1.pdf', saveDir: '/home/u/Downloads', category: 'other',
      description: '', rememberDir: false,
    });
    readsAsDecision(sent.decision);
    await page.close();
  });

  test('another id changes nothing; exactly enough space starts, one byte less blocks only Start download', async () => {
    const page = await openWindow('#capture/c9', '[data-view="capture"]', {
      captures: [known], freeSpace: { '/home/u/Downloads': MB10, '/tight': MB10 - 1 },
    });
    await page.clock.runFor(250);
    await expect.poll(() => page.locator('.add-free').textContent()).toBe('10.0 MB free');
    await page.evaluate((c) => window.__vanduMock!.emit({ type: 'captureUpdated', payload: c }), { ...known, id: 'other', fileName: 'x.bin' });
    const startButton = page.getByRole('button', { name: 'Start download' });
    expect(await startButton.isDisabled()).toBe(false);
    expect(await page.getByLabel('File name').inputValue()).toBe('report.pdf');
    expect(await page.locator('.add-check').textContent()).toBe('Remember this folder for Video');
    await page.getByRole('button', { name: 'Copy address' }).click();
    await expect.poll(() => calls(page, 'clipboard_write')).toEqual([{ text: known.url }]);

    // Typing a folder key by key asks once, 250 ms after the last key.
    const folder = page.getByLabel('Save folder');
    await folder.fill('');
    await folder.pressSequentially('/tight');
    await page.clock.runFor(249);
    expect(await calls(page, 'free_space')).toEqual([{ path: '/home/u/Downloads' }]);
    await page.clock.runFor(1);
    await expect.poll(() => page.locator('.add-free--short').count()).toBe(1);
    expect(await calls(page, 'free_space')).toEqual([{ path: '/home/u/Downloads' }, { path: '/tight' }]);
    expect(await startButton.isDisabled()).toBe(true);
    expect(await startButton.getAttribute('data-tip')).toBe('Not enough free space');
    expect(await page.getByRole('button', { name: 'Download later' }).isDisabled()).toBe(false);
    expect(await page.getByRole('button', { name: 'More start options' }).isDisabled()).toBe(false);
    // Clearing the folder keeps the last answer and asks nothing.
    await folder.fill('');
    await page.clock.runFor(1000);
    expect(await page.locator('.add-free').textContent()).toBe(`${'10.0 MB'} free`);
    expect(await calls(page, 'free_space')).toHaveLength(2);
    await page.close();
  });

  test('a capture without a size shows N/A and never blocks; Escape cancels without waiting', async () => {
    const page = await openWindow('#capture/c9', '[data-view="capture"]', {
      captures: [{ ...known, size: null, resumable: false, category: 'compressed' }], freeSpace: { '/home/u/Downloads': 0 },
    });
    // No category has the capture's id.
    expect(await page.locator('.add-check').textContent()).toBe('Remember this folder for this category');
    await page.clock.runFor(250);
    await expect.poll(() => page.locator('.add-free').textContent()).toBe('0 B free');
    expect(await page.locator('.capture-card__figure').textContent()).toBe('N/A');
    expect(await page.getByRole('button', { name: 'Start download' }).isDisabled()).toBe(false);
    // The answer of cancel_capture never comes: the window closes without it.
    await page.evaluate(() => void window.__vanduMock!.hold('cancel_capture'));
    await page.keyboard.press('Escape');
    await expect.poll(() => closed(page)).toBe(1);
    await expect.poll(() => calls(page, 'cancel_capture')).toEqual([{ id: 'c9' }]);
    await page.close();
  });

  test('a failed confirm keeps the window open with every value; the conflict choice goes only while the file exists', async () => {
    const page = await openWindow('#capture/c9', '[data-view="capture"]', {
      captures: [{ ...known, exists: true }], fail: { confirm_capture: 'capture expired' }, existing: ['/home/u/Downloads/mine.pdf'],
    });
    // The chosen name is taken in the same folder too, so the choice stays.
    await page.getByLabel('File name').fill('mine.pdf');
    await page.clock.runFor(250);
    await page.getByLabel('Description').fill('for the meeting');
    await page.getByRole('radio', { name: 'Overwrite' }).click();
    await page.getByRole('button', { name: 'Download later' }).click();
    await expect.poll(() => page.locator('.toast__title').allTextContents()).toEqual(['Could not add the download']);
    expect(await page.locator('.toast__body').textContent()).toBe('capture expired');
    expect(await closed(page)).toBe(0);
    expect(await page.getByLabel('File name').inputValue()).toBe('mine.pdf');
    expect(await page.getByLabel('Description').inputValue()).toBe('for the meeting');
    const first = ((await calls(page, 'confirm_capture')) as { decision: { conflict?: string; mode: object } }[])[0]!.decision;
    expect(first).toMatchObject({ conflict: 'overwrite', mode: { type: 'later' } });
    readsAsDecision(first);

    // A name that is free in the folder takes the choice away.
    await page.getByLabel('File name').fill('mine2.pdf');
    await page.clock.runFor(250);
    await page.getByRole('radio', { name: 'Overwrite' }).waitFor({ state: 'detached' });
    await page.evaluate(() => window.__vanduMock!.fail('confirm_capture', null));
    await page.locator('.toast').getByRole('button', { name: 'Dismiss' }).click();
    await page.getByRole('button', { name: 'Start download' }).click();
    await expect.poll(() => closed(page)).toBe(1);
    const second = ((await calls(page, 'confirm_capture')) as { decision: object }[])[1]!.decision;
    expect(second).not.toHaveProperty('conflict');
    expect(second).toMatchObject({ fileName: 'mine2.pdf', description: 'for the meeting' });
    readsAsDecision(second);
    await page.close();
  });

  test('a server that asks for a login shows the authentication box; Retry probes again and the login goes with the decision', async () => {
    const page = await openWindow('#capture/c9', '[data-view="capture"]', {
      captures: [probing], probes: { [probing.url]: { auth: { username: 'me', password: 'pw' } } },
    });
    await page.clock.runFor(300);
    await page.locator('.capture-box--auth').waitFor();
    expect(await page.locator('.capture-badge--danger').textContent()).toBe('HTTP 401 Unauthorized');
    await page.locator('.capture-box--auth').getByLabel('User name').fill('me');
    await page.locator('.capture-box--auth').getByLabel('Password').fill('pw');
    await page.getByRole('button', { name: 'Retry' }).click();
    await expect.poll(() => calls(page, 'reprobe_capture')).toEqual([{ id: 'c9', username: 'me', password: 'pw' }]);
    await expect.poll(() => page.locator('.capture-badge').first().textContent()).toBe('Checking…');
    await page.clock.runFor(300);
    await expect.poll(() => page.locator('.capture-badge').first().textContent()).toBe('Resumable');
    await page.getByRole('button', { name: 'Start download' }).click();
    await expect.poll(() => closed(page)).toBe(1);
    const [sent] = (await calls(page, 'confirm_capture')) as [{ decision: object }];
    expect(sent.decision).toMatchObject({ username: 'me', password: 'pw' });
    readsAsDecision(sent.decision);
    await page.close();
  });

  test('the start menu lists the queues with a running one marked; Escape with it open only closes it; a picked folder stays', async () => {
    const page = await openWindow('#capture/c9', '[data-view="capture"]', {
      captures: [known], answer: { 'plugin:dialog|pick_folder': '/mnt/picked' },
    });
    await page.getByRole('button', { name: 'More start options' }).click();
    await page.getByRole('menuitem', { name: 'Add to queue' }).click();
    const night = page.getByRole('menuitem', { name: 'Night' });
    await night.waitFor();
    expect(await night.locator('[data-icon]').first().getAttribute('data-icon')).toBe('queue-start');
    expect(await page.getByRole('menuitem', { name: 'Main queue' }).locator('[data-icon]').first().getAttribute('data-icon')).toBe('queue');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    await expect.poll(() => page.getByRole('menu').count()).toBe(0);
    expect(await calls(page, 'cancel_capture')).toEqual([]);
    expect(await closed(page)).toBe(0);

    // A category moves a proposed folder, but not one picked with Browse….
    const folder = page.getByLabel('Save folder');
    await page.getByRole('button', { name: 'Category' }).click();
    await page.getByRole('menuitemcheckbox', { name: 'Video' }).click();
    await expect.poll(() => folder.inputValue()).toBe('/home/u/Downloads/Video');
    await page.getByRole('button', { name: 'Browse…' }).click();
    await expect.poll(() => folder.inputValue()).toBe('/mnt/picked');
    await page.getByRole('button', { name: 'Category' }).click();
    await page.getByRole('menuitemcheckbox', { name: 'Disc images' }).click();
    await expect.poll(() => page.getByRole('button', { name: 'Category' }).textContent()).toBe('Disc images');
    expect(await folder.inputValue()).toBe('/mnt/picked');
    await page.getByRole('button', { name: 'More start options' }).click();
    await page.getByRole('menuitem', { name: 'Add to queue' }).click();
    await page.getByRole('menuitem', { name: 'Night' }).click();
    await expect.poll(() => closed(page)).toBe(1);
    const [sent] = (await calls(page, 'confirm_capture')) as [{ decision: object }];
    expect(sent.decision).toMatchObject({ mode: { type: 'queue', queueId: 'q-mgr2k3l0' }, saveDir: '/mnt/picked', category: 'isos' });
    readsAsDecision(sent.decision);
    await page.close();
  });

  test('in its 600×440 window Start and Cancel stay in view with every box open; the exists notice follows the chosen folder and name', async () => {
    const page = await openPage(suite.browser, suite.origin, '#capture/c9', {
      shown: '[data-view="capture"]', clock: true, viewport: { width: 600, height: 440 },
      setup: { captures: [{ ...known, exists: true, needsAuth: true, probeError: 'HTTP 401 Unauthorized' }], existing: ['/mnt/other/report.pdf'] },
    });
    const conflict = page.locator('.capture-box--conflict');
    await conflict.waitFor();
    for (const name of ['Start download', 'Cancel', 'Download later']) {
      const box = (await page.getByRole('button', { name, exact: true }).boundingBox())!;
      expect(box.y + box.height, name).toBeLessThanOrEqual(440);
      expect(box.y, name).toBeGreaterThan(0);
    }
    await screenshot(page, 'capture-exists-600x440.png');

    // The back end finding its own target free takes the notice away too, and back.
    await page.evaluate((c) => window.__vanduMock!.emit({ type: 'captureUpdated', payload: c }), { ...known, exists: false });
    await conflict.waitFor({ state: 'detached' });
    await page.evaluate((c) => window.__vanduMock!.emit({ type: 'captureUpdated', payload: c }), { ...known, exists: true });
    await conflict.waitFor();

    const folder = page.getByLabel('Save folder');
    await folder.fill('/mnt/empty');
    await page.clock.runFor(250);
    await conflict.waitFor({ state: 'detached' });
    await folder.fill('/mnt/other');
    await page.clock.runFor(250);
    await conflict.waitFor();
    await page.getByLabel('File name').fill('new.pdf');
    await page.clock.runFor(250);
    await conflict.waitFor({ state: 'detached' });
    expect(await calls(page, 'path_exists')).toEqual([{ path: '/mnt/empty/report.pdf' }, { path: '/mnt/other/report.pdf' }, { path: '/mnt/other/new.pdf' }]);
    await page.getByRole('button', { name: 'Start download' }).click();
    await expect.poll(() => closed(page)).toBe(1);
    const [sent] = (await calls(page, 'confirm_capture')) as [{ decision: object }];
    expect(sent.decision).not.toHaveProperty('conflict');
    expect(sent.decision).toMatchObject({ saveDir: '/mnt/other', fileName: 'new.pdf' });
    readsAsDecision(sent.decision);
    await page.close();
  });

  test('an address that is no valid download address keeps every start button disabled and says why under it', async () => {
    const page = await openWindow('#capture/c9', '[data-view="capture"]', {
      captures: [{ ...known, url: 'http://exa_mple..com:99999/x', probeError: 'Invalid address', resumable: null }],
    });
    const reason = page.locator('.capture-view').getByRole('alert');
    await reason.waitFor();
    expect(await reason.textContent()).toBe('The port must be a number from 0 to 65535.');
    for (const name of ['Start download', 'Download later', 'More start options']) {
      expect(await page.getByRole('button', { name, exact: true }).isDisabled(), name).toBe(true);
    }
    await page.close();
  });

  test('Add URL refuses an address with a bad port or without a scheme, saying why; Enter shows it as the error', async () => {
    const add = await openWindow('#addurl', '[data-view="addurl"]');
    const field = add.getByLabel('Download address');
    for (const [typed, why] of [
      ['http://exa_mple..com:99999/x', 'The port must be a number from 0 to 65535.'],
      ['example.com/file.iso', 'The address must start with http://, https://, ftp:// or magnet:'],
    ]) {
      await field.fill(typed!);
      expect(await add.getByRole('button', { name: 'Continue' }).isDisabled()).toBe(true);
      expect(await add.locator('.add-hint').textContent()).toBe(why);
      await field.press('Enter');
      expect(await add.getByRole('alert').textContent()).toBe(why);
    }
    expect(await calls(add, 'add_url')).toEqual([]);
    await add.close();
  });

  test('a capture that no longer exists shows the notice and Close', async () => {
    const page = await openWindow('#capture/none', '.capture-gone', { captures: [] });
    expect(await page.locator('.capture-gone p').textContent()).toBe('This download was already handled or cancelled.');
    await page.locator('.capture-gone').getByRole('button', { name: 'Close' }).click();
    await expect.poll(() => closed(page)).toBe(1);
    await page.close();
  });

  test('screenshots of both windows, dark and light', async () => {
    for (const theme of ['dark', 'light'] as const) {
      const add = await openWindow('#addurl', '[data-view="addurl"]', { clipboard: 'https://files.example/big/ubuntu.iso' }, theme);
      await expect.poll(() => add.getByLabel('Download address').inputValue()).toBe('https://files.example/big/ubuntu.iso');
      await add.getByRole('button', { name: 'Use a user name and password' }).click();
      await screenshot(add, `addurl-${theme}.png`);
      await add.evaluate(() => window.__vanduMock!.fail('add_url', 'The address must start with http://, https://, ftp:// or magnet:'));
      await add.getByRole('button', { name: 'Continue' }).click();
      await add.getByRole('alert').waitFor();
      await expect.poll(() => add.getByRole('button', { name: 'Continue' }).isDisabled()).toBe(false);
      await add.mouse.move(5, 300);
      await screenshot(add, `addurl-error-${theme}.png`);
      await add.close();
      const page = await openWindow('#capture/c9', '[data-view="capture"]', {
        captures: [{ ...known, exists: true, fileName: 'Quarterly report 2026.pdf' }],
      }, theme);
      await page.clock.runFor(250);
      await expect.poll(() => page.locator('.add-free').count()).toBe(1);
      await screenshot(page, `capture-${theme}.png`);
      await page.close();
    }
  });
});
