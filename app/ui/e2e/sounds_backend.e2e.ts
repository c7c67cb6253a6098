// Sounds and the settings exchange against the real back end through the program's test bridge:
// exported settings come back through an import (the proxy password masked in the file), and a
// sound path the settings do not name is refused, after which the page plays its built-in sound.

import { copyFileSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, test } from 'vitest';
import { heard, spyOnAudio } from './support/audio_spy';
import { invokeIn, programPath, type Backend } from './support/backend';
import { withBackendAndBrowser } from './support/backend_suite';
import type { OpenBrowser } from './support/chromium';
import { uiDir } from './support/page_server';

describe.skipIf(!programPath)('sounds and the settings exchange against the real back end', () => {
  let backend: Backend;
  let browser: OpenBrowser;
  withBackendAndBrowser((parts) => ({ backend, browser } = parts));

  async function openMain() {
    const context = await browser.browser.newContext();
    await spyOnAudio(context);
    const page = await context.newPage();
    await page.goto(backend.pageUrl('main', '#/'));
    await page.locator('.sidebar').waitFor();
    return page;
  }

  test('exported settings mask the proxy password and come back through an import', async () => {
    const page = await openMain();
    const file = join(backend.work, 'nuvex-settings.json');
    await invokeIn(page, 'update_settings', { patch: { proxy: { password: 'pr0xy-s3cret' }, grabber: { maxPages: 4321 } } });
    await invokeIn(page, 'export_settings', { path: file });
    const text = readFileSync(file, 'utf8');
    expect(text).not.toContain('pr0xy-s3cret');
    expect(JSON.parse(text).grabber.maxPages).toBe(4321);
    await invokeIn(page, 'update_settings', { patch: { grabber: { maxPages: 5 } } });
    const imported = (await invokeIn(page, 'import_settings', { path: file })) as { grabber: { maxPages: number }; proxy: { password: string } };
    expect(imported.grabber.maxPages).toBe(4321);
    await page.context().close();
  });

  test('a path the settings do not name is refused, and the page plays the built-in sound instead', async () => {
    const page = await openMain();
    const chosen = join(backend.work, 'chosen.wav');
    const other = join(backend.work, 'other.wav');
    for (const path of [chosen, other]) copyFileSync(join(uiDir, 'assets', 'sounds', 'complete-pop.wav'), path);
    await invokeIn(page, 'update_settings', { patch: { sounds: { enabled: true, customFailed: chosen } } });
    const bytes = await page.evaluate((p) => window.__vanduInvoke!('read_sound_file', { path: p }).then((b) => (b as ArrayBuffer).byteLength), chosen);
    expect(bytes).toBe(readFileSync(chosen).length);
    await expect(invokeIn(page, 'read_sound_file', { path: other })).rejects.toThrow('not a chosen sound file');
    // The window's settings name a file the back end's do not (as after a change it has not seen yet).
    await expect.poll(() => page.evaluate(() => window.__vanduItemStore!.getState().settings?.sounds.customFailed)).toBe(chosen);
    await page.evaluate((p) => {
      const settings = structuredClone(window.__vanduItemStore!.getState().settings!);
      settings.sounds.customFailed = p;
      window.__vanduItemStore!.getState().applySettings(settings);
    }, other);
    await page.evaluate(() => window.__vanduPlaySound!('failed'));
    await expect.poll(() => heard(page)).toEqual(['play failed.wav']);
    await page.context().close();
  });
});
