// Sounds in the built pages on the mock and the page clock: a spy on the page's audio elements
// records what each play and pause call played, at which volume and from where. Writes
// e2e/screenshots/sounds-rows.png (not committed).

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, test } from 'vitest';
import type { MockSetup } from '../shell/bridge/mock/mock_transport';
import { heard, spyOnAudio } from './support/audio_spy';
import { openPage } from './support/open_page';
import { openSettingsOnClock, pickOnClock } from './support/settings_on_clock';
import { uiDir } from './support/page_server';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();
const shots = join(uiDir, 'e2e', 'screenshots');
beforeAll(() => mkdirSync(shots, { recursive: true }));

async function open(sounds: Record<string, unknown> = {}, setup: MockSetup = {}): Promise<Page> {
  const context = await suite.browser.browser.newContext({ viewport: { width: 1280, height: 820 } });
  await spyOnAudio(context);
  return openPage(suite.browser, suite.origin, '#/', {
    shown: '.sidebar', clock: true, context, setup: { ...setup, settings: { ...(setup.settings ?? {}), sounds } },
  });
}

const emit = (page: Page, kind: string) =>
  page.evaluate((k) => window.__vanduMock!.emit({ type: 'playSound', payload: { kind: k } }), kind);
// The bytes of a user file, answered by `read_sound_file` from now on.
const userBytes = (page: Page) => page.evaluate(() => window.__vanduMock!.answer('read_sound_file', new ArrayBuffer(64)));
const soundPatches = (page: Page) => page.evaluate(() =>
  window.__vanduMock!.log.filter((c) => c.cmd === 'update_settings').map((c) => (c.args as { patch: { sounds?: unknown } }).patch.sounds));

describe('playing', () => {
  test('with "Play sounds" off neither an event, "Test" nor a picker preview plays', async () => {
    const page = await open({ enabled: false });
    await emit(page, 'complete');
    await emit(page, 'failed');
    await openSettingsOnClock(page, 'sounds');
    await page.getByRole('button', { name: 'Test' }).click();
    await pickOnClock(page, 'Download complete sound', 'Pop');
    await expect.poll(() => soundPatches(page)).toEqual([{ completeSound: 'pop' }]);
    await page.clock.runFor(1000);
    expect(await heard(page)).toEqual([]);
    await page.context().close();
  });

  test('"pop" plays complete-pop.wav at the set volume; "custom" without a file plays complete.wav and shows "Classic"', async () => {
    const page = await open({ completeSound: 'pop', volume: 0.3 });
    await emit(page, 'complete');
    await expect.poll(() => heard(page)).toEqual(['play complete-pop.wav']);
    expect(await page.evaluate(() => window.__heard![0]!.volume)).toBeCloseTo(0.3, 5);
    await page.evaluate(() => window.__vanduMock!.emit({ type: 'settingsChanged', payload: {
      ...window.__vanduItemStore!.getState().settings!, sounds: { ...window.__vanduItemStore!.getState().settings!.sounds, completeSound: 'custom' },
    } }));
    await emit(page, 'complete');
    await expect.poll(() => heard(page)).toEqual(['play complete-pop.wav', 'pause complete-pop.wav', 'play complete.wav']);
    await openSettingsOnClock(page, 'sounds');
    await expect.poll(() => page.getByRole('button', { name: 'Download complete sound' }).textContent()).toBe('Classic');
    await page.context().close();
  });

  test('a user file is paused after 5 s; a second event within them restarts it from the beginning', async () => {
    const page = await open({ completeSound: 'custom', customComplete: '/music/twenty-seconds.ogg' });
    await userBytes(page);
    await emit(page, 'complete');
    await expect.poll(() => heard(page)).toEqual(['play custom:/music/twenty-seconds.ogg']);
    await page.clock.runFor(2000);
    await emit(page, 'complete');
    await expect.poll(() => heard(page)).toHaveLength(3);
    expect(await page.evaluate(() => window.__heard!.map((h) => [h.what, h.at]))).toEqual([['play', 0], ['pause', 0], ['play', 0]]);
    await page.clock.runFor(4999);
    expect(await heard(page)).toHaveLength(3);
    await page.clock.runFor(1);
    await expect.poll(() => heard(page)).toEqual(['play custom:/music/twenty-seconds.ogg', 'pause custom:/music/twenty-seconds.ogg',
      'play custom:/music/twenty-seconds.ogg', 'pause custom:/music/twenty-seconds.ogg']);
    expect(await page.evaluate(() => window.__vanduMock!.calls('read_sound_file'))).toBe(1);
    await page.context().close();
  });

  test('a failed read plays the built-in sound, and the next event tries the file again', async () => {
    const page = await open({ customFailed: '/music/gone.ogg' });
    await page.evaluate(() => window.__vanduMock!.fail('read_sound_file', 'No such file or directory'));
    await emit(page, 'failed');
    await expect.poll(() => heard(page)).toEqual(['play failed.wav']);
    await page.evaluate(() => window.__vanduMock!.fail('read_sound_file', null));
    await userBytes(page);
    await emit(page, 'failed');
    await expect.poll(() => heard(page)).toEqual(['play failed.wav', 'pause failed.wav', 'play custom:/music/gone.ogg']);
    expect(await page.evaluate(() => window.__vanduMock!.calls('read_sound_file'))).toBe(2);
    await page.context().close();
  });

  test('a queue whose finish action is "sound" plays queue.wav with "Queue finished" off', async () => {
    const page = await open({ onQueueDone: false });
    await emit(page, 'queue');
    await expect.poll(() => heard(page)).toEqual(['play queue.wav']);
    await page.context().close();
  });
});

describe('the sound rows', () => {
  test('the volume slider sends one patch per step, merged while one is in flight', async () => {
    const page = await open({ volume: 0.5 });
    await openSettingsOnClock(page, 'sounds');
    const slider = page.getByRole('slider', { name: 'Volume' });
    await slider.scrollIntoViewIfNeeded();
    await page.screenshot({ path: join(shots, 'sounds-rows.png') });
    await slider.focus();
    await slider.press('ArrowRight');
    await expect.poll(() => soundPatches(page)).toEqual([{ volume: 0.51 }]);
    await slider.press('ArrowRight');
    await expect.poll(() => soundPatches(page)).toEqual([{ volume: 0.51 }, { volume: 0.52 }]);
    const release = await page.evaluateHandle(() => window.__vanduMock!.hold('update_settings'));
    for (let i = 0; i < 3; i++) await slider.press('ArrowRight');
    await expect.poll(() => page.evaluate(() => window.__vanduMock!.calls('update_settings'))).toBe(3);
    await release.evaluate((run) => run());
    await expect.poll(() => soundPatches(page)).toEqual([{ volume: 0.51 }, { volume: 0.52 }, { volume: 0.53 }, { volume: 0.55 }]);
    await page.context().close();
  });

  test('choosing a file saves it and previews it 150 ms later', async () => {
    const page = await open({}, { answer: { 'plugin:dialog|open': '/music/mine.flac' } });
    await userBytes(page);
    await openSettingsOnClock(page, 'sounds');
    await pickOnClock(page, 'Download complete sound', 'Choose a file…');
    await expect.poll(() => soundPatches(page)).toEqual([{ completeSound: 'custom', customComplete: '/music/mine.flac' }]);
    const dialogCall = await page.evaluate(() => window.__vanduMock!.log.find((c) => c.cmd === 'plugin:dialog|open')!.args);
    expect(dialogCall).toEqual({ directory: false, multiple: false,
      filters: [{ name: 'Audio files', extensions: ['wav', 'mp3', 'ogg', 'oga', 'flac', 'm4a', 'aac', 'opus'] }] });
    await expect.poll(() => page.evaluate(() => window.__vanduItemStore!.getState().settings!.sounds.customComplete)).toBe('/music/mine.flac');
    await page.clock.runFor(140);
    expect(await heard(page)).toEqual([]);
    await page.clock.runFor(10);
    await expect.poll(() => heard(page)).toEqual(['play custom:/music/mine.flac']);
    await expect.poll(() => page.getByRole('button', { name: 'Download complete sound' }).textContent()).toBe('mine.flac');
    await page.context().close();
  });
});
