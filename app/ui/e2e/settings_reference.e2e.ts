// The settings pages Advanced and AI models in the built pages on the mock and the page clock:
// export names dated by the UTC day, imports, the welcome guide, the model hub's server row and
// its hint. Writes e2e/screenshots/settings-reference-*.png (not committed).

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, test } from 'vitest';
import type { MockSetup } from '../shell/bridge/mock/mock_transport';
import { openPage } from './support/open_page';
import { uiDir } from './support/page_server';
import { openSettingsOnClock, pickOnClock } from './support/settings_on_clock';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();
const shots = join(uiDir, 'e2e', 'screenshots');
beforeAll(() => mkdirSync(shots, { recursive: true }));

const MIRROR = 'https://hf-mirror.com';

async function open(setup: MockSetup = {}, timezoneId?: string): Promise<Page> {
  const context = await suite.browser.browser.newContext({ viewport: { width: 1280, height: 820 }, timezoneId });
  return openPage(suite.browser, suite.origin, '#/', { shown: '.sidebar', clock: true, context, setup });
}

const row = (page: Page, title: string) => page.locator('.srow', { has: page.locator('.srow__t1', { hasText: new RegExp(`^${title}$`) }) });
const callsOf = (page: Page, cmd: string) => page.evaluate((c) => window.__vanduMock!.log.filter((x) => x.cmd === c).map((x) => x.args), cmd);
const patches = (page: Page) => callsOf(page, 'update_settings');
const toasts = (page: Page) => page.locator('.toast__text').evaluateAll((all) => all.map((t) => t.textContent));

describe('Advanced', () => {
  test('an export just after local midnight east of UTC proposes the UTC day, the day before', async () => {
    const page = await open({ answer: { 'plugin:dialog|save': '/home/u/list.json', export_list: null } }, 'Asia/Tokyo');
    // 00:30 on 5 March in Tokyo.
    await page.clock.setSystemTime(Date.parse('2026-03-05T00:30:00+09:00'));
    await openSettingsOnClock(page, 'advanced');
    expect(await page.evaluate(() => new Date().getDate())).toBe(5);
    await row(page, 'Download list').getByRole('button', { name: 'Export…' }).click();
    await expect.poll(() => callsOf(page, 'export_list')).toEqual([{ path: '/home/u/list.json' }]);
    expect(await callsOf(page, 'plugin:dialog|save')).toEqual([
      { defaultPath: 'nuvex-downloads-2026-03-04.json', filters: [{ name: 'JSON', extensions: ['json'] }] },
    ]);
    await expect.poll(() => toasts(page)).toEqual(['Exported/home/u/list.json']);
    await row(page, 'Diagnostics').getByRole('button', { name: 'Export…' }).click();
    await expect.poll(() => callsOf(page, 'plugin:dialog|save')).toHaveLength(2);
    expect((await callsOf(page, 'plugin:dialog|save'))[1]).toEqual({
      defaultPath: 'nuvex-diagnostics-2026-03-04.zip', filters: [{ name: 'Zip', extensions: ['zip'] }],
    });
    await page.context().close();
  });

  test('importing a list of 3 shows "3 downloads imported"; a failed import shows its error', async () => {
    const page = await open({ answer: { 'plugin:dialog|open': '/home/u/list.json', import_list: 3 } });
    await openSettingsOnClock(page, 'advanced');
    await row(page, 'Download list').getByRole('button', { name: 'Import…' }).click();
    await expect.poll(() => toasts(page)).toEqual(['3 downloads imported']);
    expect(await callsOf(page, 'import_list')).toEqual([{ path: '/home/u/list.json' }]);
    await page.evaluate(() => window.__vanduMock!.fail('import_settings', 'not a Vandu settings file'));
    await row(page, 'Settings').getByRole('button', { name: 'Import…' }).click();
    await expect.poll(() => toasts(page)).toEqual(['3 downloads imported', 'Import failednot a Vandu settings file']);
    await page.context().close();
  });

  test('importing settings redraws the sheet with the new values', async () => {
    const page = await open({ answer: { 'plugin:dialog|open': '/home/u/settings.json' } });
    await openSettingsOnClock(page, 'advanced');
    expect(await page.getByRole('textbox', { name: 'Maximum pages' }).inputValue()).toBe('2000');
    await page.evaluate(() => {
      const settings = structuredClone(window.__vanduItemStore!.getState().settings!);
      settings.grabber.maxPages = 777;
      settings.grabber.respectRobots = false;
      window.__vanduMock!.answer('import_settings', settings);
    });
    await row(page, 'Settings').getByRole('button', { name: 'Import…' }).click();
    await expect.poll(() => page.getByRole('textbox', { name: 'Maximum pages' }).inputValue()).toBe('777');
    await expect.poll(() => page.getByRole('switch', { name: 'Respect robots.txt' }).getAttribute('aria-checked')).toBe('false');
    await expect.poll(() => toasts(page)).toEqual(['Settings imported']);
    await page.context().close();
  });

  test('"Run the welcome guide again" saves onboardingDone false', async () => {
    const page = await open({ settings: { onboardingDone: true } });
    await openSettingsOnClock(page, 'advanced');
    await page.screenshot({ path: join(shots, 'settings-reference-advanced.png') });
    await row(page, 'Run the welcome guide again').getByRole('button', { name: 'Start' }).click();
    await expect.poll(() => patches(page)).toEqual([{ patch: { onboardingDone: false } }]);
    await page.context().close();
  });
});

describe('Security & antivirus', () => {
  test('the scanners of this system, a stored "defender" shown raw, the custom scanner rows and its program picker', async () => {
    const page = await open({ settings: { antivirus: { enabled: true, kind: 'defender', command: '', args: '', extensions: [] } },
      answer: { 'plugin:dialog|open': '/usr/local/bin/scan-it' } });
    await openSettingsOnClock(page, 'security');
    const scanner = page.getByRole('button', { name: 'Scanner', exact: true });
    expect(await scanner.textContent()).toBe('defender');
    await scanner.click();
    await page.clock.runFor(400);
    expect(await page.getByRole('menuitemcheckbox').allTextContents()).toEqual(['Automatic', 'ClamAV', 'Custom command']);
    await page.getByRole('menuitemcheckbox', { name: 'Custom command' }).click();
    await expect.poll(() => patches(page)).toEqual([{ patch: { antivirus: { kind: 'custom' } } }]);
    await expect.poll(() => row(page, 'Arguments').count()).toBe(1);
    expect(await page.getByRole('textbox', { name: 'Scanner arguments' }).getAttribute('placeholder')).toBe('"{file}"');
    await row(page, 'Program').getByRole('button', { name: 'Browse…' }).click();
    await expect.poll(() => patches(page)).toHaveLength(2);
    expect((await patches(page))[1]).toEqual({ patch: { antivirus: { command: '/usr/local/bin/scan-it' } } });
    expect(await callsOf(page, 'plugin:dialog|open')).toEqual([{ directory: false, multiple: false, filters: [{ name: 'All files', extensions: ['*'] }] }]);
    await page.screenshot({ path: join(shots, 'settings-reference-security.png') });
    await page.context().close();
  });

  test('the search finds rows of these pages, also those drawn from the stores', async () => {
    const page = await open();
    await openSettingsOnClock(page, 'general');
    const search = page.getByRole('textbox', { name: 'Search settings' });
    // The list follows the search on the page's timers.
    const listed = async () => {
      await page.clock.runFor(50);
      return page.locator('.snav__button').allTextContents();
    };
    await search.fill('diagnostics');
    await expect.poll(listed).toEqual(['Advanced']);
    await search.fill('.local/share/vandu');
    await expect.poll(listed).toEqual(['Advanced']);
    await search.fill('sponsorblock');
    await expect.poll(listed).toEqual(['Video & streams']);
    await page.context().close();
  });
});

describe('AI models', () => {
  test('the mirror shows for its address; "Other…" shows the address row without saving; the hub hides it and saves', async () => {
    const page = await open({ settings: { huggingFace: { endpoint: MIRROR, token: '', folder: '' } } });
    await openSettingsOnClock(page, 'models');
    const server = page.getByRole('button', { name: 'Server', exact: true });
    expect(await server.textContent()).toBe('hf-mirror.com');
    expect(await row(page, 'Server address').count()).toBe(0);
    await pickOnClock(page, 'Server', 'Other…');
    await expect.poll(() => row(page, 'Server address').count()).toBe(1);
    expect(await server.textContent()).toBe('Other…');
    await page.screenshot({ path: join(shots, 'settings-reference-models.png') });
    expect(await patches(page)).toEqual([]);
    await pickOnClock(page, 'Server', 'huggingface.co');
    await expect.poll(() => patches(page)).toEqual([{ patch: { huggingFace: { endpoint: '' } } }]);
    await expect.poll(() => row(page, 'Server address').count()).toBe(0);
    await expect.poll(() => server.textContent()).toBe('huggingface.co');
    await page.context().close();
  });

  test('with HF_ENDPOINT in force and no endpoint stored the hint names that address', async () => {
    const page = await open({ answer: { hf_context: { endpoint: 'https://hub.example.test', token: 'environment', folder: '/data/models', lmStudio: null } } });
    await openSettingsOnClock(page, 'models');
    await expect.poll(() => row(page, 'Server').locator('.srow__t2').textContent()).toBe('From HF_ENDPOINT: https://hub.example.test');
    expect(await row(page, 'Access token').locator('.srow__t2').textContent()).toBe('Using the token from HF_TOKEN. Create a token');
    expect(await row(page, 'Models folder').locator('.srow__t2').textContent()).toBe('/data/models');
    await page.context().close();
  });
});
