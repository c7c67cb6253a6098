// The video window "Download video" on the mock: loading and a video tool's download, a failing
// probe and an unknown request, the qualities and MP3, a part on the timeline with its chapters,
// the options a part holds still, a playlist's entries, the streams found on the page, and the
// decision each start button sends. The mock's probes, and the decisions the window sends with
// their options and choice, are read by the C++ readers (`vandu-records read Probe`,
// `VideoDecision`, `OutputOptions`, `Choice`) when the tool is built. Screenshots of the video, part and
// playlist states, light and dark, and in Arabic, go to e2e/screenshots/.

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import type { MockSetup } from '../shell/bridge/mock/mock_transport';
import { CHAPTERED_PAGE, VIDEO_PROBES, failingPageText } from '../shell/bridge/mock/video_fixtures';
import { openPage } from './support/open_page';
import { uiDir } from './support/page_server';
import { readsAs } from './support/records_reader';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();

type Look = { theme?: 'dark' | 'light'; language?: string; width?: number; height?: number };

function openVideo(id: string, setup: MockSetup = {}, look: Look = {}, shown = '[data-view="video"]'): Promise<Page> {
  const settings: Record<string, unknown> = { ...(setup.settings ?? {}) };
  if (look.theme) settings.appearance = { theme: look.theme };
  if (look.language) settings.general = { language: look.language };
  return openPage(suite.browser, suite.origin, `#video/${id}`, {
    shown, clock: true, viewport: { width: look.width ?? 680, height: look.height ?? 640 }, setup: { ...setup, settings },
  });
}

const calls = (page: Page, cmd: string) =>
  page.evaluate((c) => window.__vanduMock!.log.filter((call) => call.cmd === c).map((call) => call.args), cmd);
const closed = (page: Page) => page.evaluate(() => window.__vanduMock!.calls('plugin:window|close'));
const emit = (page: Page, event: unknown) => page.evaluate((e) => window.__vanduMock!.emit(e), event);
const primary = (page: Page) => page.locator('.video-footer .button--primary');
const toastTexts = (page: Page) => page.locator('.toast').allInnerTexts();

async function screenshot(page: Page, name: string): Promise<void> {
  const shots = join(uiDir, 'e2e', 'screenshots');
  mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: join(shots, name) });
}

// The decision of the last confirm_video call, as the back end reads it.
async function lastDecision(page: Page): Promise<Record<string, unknown>> {
  const sent = (await calls(page, 'confirm_video')) as { decision: Record<string, unknown> }[];
  const decision = sent[sent.length - 1]!.decision;
  readsAs('VideoDecision', decision);
  return decision;
}

const ready = (page: Page) => expect.poll(() => page.locator('.video-formats').count()).toBe(1);

describe('video window', () => {
  test('the mock pages probe as the back end writes its probes', () => {
    for (const probe of Object.values(VIDEO_PROBES)) readsAs('Probe', probe);
  });

  test('loading shows the shimmer, a tool download its progress, and the formats once read', async () => {
    const page = await openVideo('v-chapters', { hold: ['probe_video'] }, {}, '.video-heading');
    const line = page.locator('.video-heading__loading');
    await expect.poll(() => line.textContent()).toBe('Reading available formats…');
    expect(await page.locator('.video-thumb--loading').count()).toBe(1);
    await emit(page, { type: 'toolsProgress', payload: { tool: 'ytdlp', downloaded: 42, total: 100 } });
    await expect.poll(() => line.textContent()).toBe('Downloading yt-dlp for videos… 42 %');
    await emit(page, { type: 'toolsProgress', payload: { tool: 'deno', downloaded: 3 * 1024 * 1024, total: null } });
    await expect.poll(() => line.textContent()).toBe('Downloading Deno for videos… 3.0 MB');
    await emit(page, { type: 'toolsProgress', payload: { tool: 'deno', downloaded: 100, total: 100 } });
    await expect.poll(() => line.textContent()).toBe('Reading available formats…');
    await page.evaluate(() => window.__vanduMock!.release('probe_video'));
    await ready(page);
    expect(await page.locator('.video-thumb--loading').count()).toBe(0);
    expect(await page.locator('.video-heading__meta').textContent()).toBe('Coastline Films · www.youtube.com');
    expect(await page.locator('.video-thumb__time').textContent()).toBe('12:34');
    await page.close();
  });

  test('a failing probe shows its text; the streams and Cancel still work', async () => {
    const page = await openVideo('v-broken', {}, {}, '.video-banner');
    expect(await page.locator('.video-banner').innerText()).toBe(`Couldn’t read this page’s formats\n${failingPageText}`);
    expect(await page.getByRole('radiogroup', { name: 'Format' }).count()).toBe(0);
    await page.locator('.streams__row').getByRole('button', { name: 'Download' }).click();
    await expect.poll(() => toastTexts(page)).toEqual([expect.stringContaining('Stream added')]);
    expect((await toastTexts(page))[0]).toContain('movie.mp4');
    expect(await calls(page, 'add_stream')).toEqual([{ args: {
      stream: { url: 'https://broken.example/media/movie.mp4', kind: 'mp4', mime: 'video/mp4', size: 700 * 1024 * 1024, label: 'movie.mp4' },
      pageUrl: 'https://broken.example/watch/1', title: 'Broken page',
    } }]);
    // The toast leaves on the page clock, uncovering the footer.
    await page.clock.runFor(10_000);
    await expect.poll(() => page.locator('.toast').count()).toBe(0);
    await page.getByRole('button', { name: 'Cancel' }).click();
    await expect.poll(() => closed(page)).toBe(1);
    expect(await calls(page, 'cancel_video')).toEqual([{ id: 'v-broken' }]);
    await page.close();
  });

  test('an unknown request offers only Cancel; a stream that fails to add toasts', async () => {
    const page = await openVideo('gone', {}, {}, '.video-banner');
    expect(await page.locator('.video-banner').innerText()).toBe('This video request is no longer available.');
    expect(await page.locator('.video-footer button').allInnerTexts()).toEqual(['Cancel']);
    await page.getByRole('button', { name: 'Cancel' }).click();
    await expect.poll(() => closed(page)).toBe(1);
    expect(await calls(page, 'cancel_video')).toEqual([]);
    await page.close();

    const failing = await openVideo('v-chapters', { fail: { add_stream: 'stream gone' } });
    await ready(failing);
    await failing.locator('.streams__row').first().getByRole('button', { name: 'Download' }).click();
    await expect.poll(() => toastTexts(failing)).toEqual([expect.stringContaining('Could not add the stream')]);
    expect((await toastTexts(failing))[0]).toContain('stream gone');
    await failing.close();
  });

  test('qualities, MP3, and a failing confirm that keeps the choices', async () => {
    const page = await openVideo('v-chapters', { fail: { confirm_video: 'disk full' } });
    await ready(page);
    const rows = page.getByRole('radiogroup', { name: 'Quality' }).getByRole('radio');
    // The two 1080p60 choices differ only in codec: the first stays.
    expect(await rows.locator('.quality-row__label').allTextContents()).toEqual(['2160p60', '1080p60', '720p', '360p']);
    expect(await page.getByRole('radio', { checked: true }).locator('.quality-row__label').textContent()).toBe('1080p60');
    expect(await rows.nth(0).locator('.quality-row__hdr').textContent()).toBe('HDR');
    // A sub-label that gives a size already shows no second one.
    expect(await rows.nth(2).locator('.quality-row__size').textContent()).toBe('');
    expect(await rows.nth(3).locator('.quality-row__size').textContent()).toBe('\u2066~48.0 MB\u2069');
    expect(await primary(page).textContent()).toBe('Download 1080p60 MP4');
    expect(await page.getByLabel('File name').inputValue()).toBe('Harbour lights at dusk [dQw4w9WgXcQ]');
    expect(await page.locator('.video-name__ext').textContent()).toBe('.mp4');
    await screenshot(page, 'video-window-dark.png');

    await page.getByRole('radio', { name: 'MP3 audio' }).click();
    expect(await primary(page).textContent()).toBe('Download MP3');
    expect(await page.getByRole('radiogroup', { name: 'Audio' }).innerText()).toContain('320 kbps · ~29.0 MB');
    expect(await page.getByLabel('Save folder').getAttribute('placeholder')).toBe('Music folder (default)');
    expect(await page.locator('.video-name__ext').textContent()).toBe('.mp3');
    await page.getByRole('radio', { name: 'MP4 video' }).click();
    await rows.nth(2).click();
    expect(await primary(page).textContent()).toBe('Download 720p MP4');
    // The arrows move the choice, wrapping at the ends.
    await page.keyboard.press('ArrowDown');
    expect(await primary(page).textContent()).toBe('Download 360p MP4');
    await page.keyboard.press('ArrowDown');
    expect(await primary(page).textContent()).toBe('Download 2160p60 MP4');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    expect(await primary(page).textContent()).toBe('Download 720p MP4');
    await page.getByLabel('File name').fill('  Harbour  ');
    await primary(page).click();
    await expect.poll(() => toastTexts(page)).toEqual([expect.stringContaining('Could not add the video')]);
    expect((await toastTexts(page))[0]).toContain('disk full');
    expect(await closed(page)).toBe(0);
    expect(await primary(page).isDisabled()).toBe(false);
    expect(await rows.nth(2).getAttribute('aria-checked')).toBe('true');
    expect(await page.getByLabel('File name').inputValue()).toBe('  Harbour  ');
    const decision = await lastDecision(page);
    expect(decision).toMatchObject({ captureId: 'v-chapters', pageUrl: CHAPTERED_PAGE, fileName: 'Harbour', mode: { type: 'now' },
      title: 'Harbour lights at dusk', duration: 754.4, entries: [], oneAtATime: false });
    expect((decision.choice as { id: string }).id).toBe('v720');
    readsAs('Choice', decision.choice);
    expect('section' in decision || 'saveDir' in decision).toBe(false);
    readsAs('OutputOptions', decision.options);
    await page.close();
  });

  test('a part on the timeline: chips, fields, keys; the held options are still sent', async () => {
    const page = await openVideo('v-chapters');
    await ready(page);
    // Options chosen for the whole video stay as they are while a part holds them still.
    await page.getByRole('button', { name: 'More options' }).click();
    await page.getByRole('switch', { name: 'Embed subtitles' }).click();
    await page.getByLabel('Subtitle languages').fill('en, de');
    await page.getByRole('radiogroup', { name: 'SponsorBlock' }).getByRole('radio', { name: 'Remove' }).click();
    await page.getByRole('button', { name: 'More options' }).click();
    // While a part is chosen the quality list is shrunk, and the chosen row is scrolled back into view.
    const list = page.getByRole('radiogroup', { name: 'Quality' });
    await list.getByRole('radio').nth(3).click();
    expect(await list.evaluate((box) => box.scrollTop)).toBe(0);
    await page.getByRole('radio', { name: 'Only a part' }).click();
    expect(await list.getAttribute('class')).toContain('quality-list--shrunk');
    expect(await list.evaluate((box) => {
      const row = box.querySelector('[aria-checked="true"]')!.getBoundingClientRect();
      const edge = box.getBoundingClientRect();
      return { scrolled: box.scrollTop > 0, inside: row.bottom <= edge.bottom && row.top >= edge.top };
    })).toEqual({ scrolled: true, inside: true });
    await list.getByRole('radio').nth(1).click();
    const start = page.getByRole('slider', { name: 'Start of the part' });
    const end = page.getByRole('slider', { name: 'End of the part' });
    // The first chapter's range to start with.
    expect([await start.getAttribute('aria-valuenow'), await end.getAttribute('aria-valuenow')]).toEqual(['0', '62']);
    expect(await end.getAttribute('aria-valuemin')).toBe('1');
    expect(await end.getAttribute('aria-valuemax')).toBe('754');
    const chips = page.getByRole('group', { name: 'Chapters' }).getByRole('button');
    expect(await chips.locator('.part-chip__name').allTextContents()).toEqual(['Intro', 'The harbour', 'Chapter 3', 'Chapter 4']);
    expect(await chips.nth(0).getAttribute('aria-pressed')).toBe('true');
    expect(await primary(page).textContent()).toBe('Download \u20660:00–1:02\u2069 · 1080p60 MP4');
    expect(await page.locator('.timeline__mark').count()).toBe(3);

    await chips.nth(1).click();
    expect(await page.getByRole('textbox', { name: 'Start of the part' }).inputValue()).toBe('1:02');
    expect(await page.getByRole('textbox', { name: 'End of the part' }).inputValue()).toBe('5:02');
    expect(await page.locator('.part-editor__figure').textContent()).toBe('4:00 · ~134 MB');

    // Keys on a focused handle.
    await start.focus();
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Shift+ArrowRight');
    expect(await start.getAttribute('aria-valuenow')).toBe('73');
    await page.keyboard.press('End');
    expect(await start.getAttribute('aria-valuenow')).toBe('301');
    await page.keyboard.press('Home');
    expect(await start.getAttribute('aria-valuenow')).toBe('0');

    // The fields: a valid time commits on Enter, an invalid one marks the field, Escape restores it.
    const from = page.getByRole('textbox', { name: 'Start of the part' });
    await from.fill('2:00');
    await from.press('Enter');
    expect(await start.getAttribute('aria-valuenow')).toBe('120');
    await from.fill('2:75');
    await from.press('Enter');
    expect(await from.getAttribute('aria-invalid')).toBe('true');
    expect(await start.getAttribute('aria-valuenow')).toBe('120');
    await from.press('Escape');
    expect(await from.inputValue()).toBe('2:00');
    expect(await from.getAttribute('aria-invalid')).toBeNull();
    expect(await closed(page)).toBe(0);
    // An end before the start carries the part along.
    const to = page.getByRole('textbox', { name: 'End of the part' });
    await to.fill('1:00');
    await to.press('Tab');
    expect([await start.getAttribute('aria-valuenow'), await end.getAttribute('aria-valuenow')]).toEqual(['0', '60']);

    // A press on the track moves the nearer handle there; dragging follows the pointer.
    const track = await page.locator('.timeline').boundingBox();
    const x = (seconds: number) => track!.x + (seconds / 754) * track!.width;
    await page.mouse.move(x(500), track!.y + track!.height / 2);
    await page.mouse.down();
    await page.mouse.move(x(600), track!.y + track!.height / 2);
    await page.mouse.up();
    expect(await start.getAttribute('aria-valuenow')).toBe('0');
    expect(Math.abs(Number(await end.getAttribute('aria-valuenow')) - 600)).toBeLessThanOrEqual(1);
    // On a part too narrow to tell the handles apart, the first movement picks one: right the end, left the start.
    for (const [dx, moved] of [[40, 'end'], [-40, 'start']] as const) {
      await from.fill('5:00');
      await from.press('Enter');
      await to.fill('5:01');
      await to.press('Enter');
      expect([await start.getAttribute('aria-valuenow'), await end.getAttribute('aria-valuenow')]).toEqual(['300', '301']);
      const handle = await end.boundingBox();
      const [cx, cy] = [handle!.x + handle!.width / 2, handle!.y + handle!.height / 2];
      await page.mouse.move(cx, cy);
      await page.mouse.down();
      await page.mouse.move(cx + dx / 20, cy);
      await page.mouse.move(cx + dx, cy);
      await page.mouse.up();
      const [after0, after1] = [Number(await start.getAttribute('aria-valuenow')), Number(await end.getAttribute('aria-valuenow'))];
      expect(moved === 'end' ? [after0, after1 > 301] : [after0 < 300, after1]).toEqual(moved === 'end' ? [300, true] : [true, 301]);
    }
    await chips.nth(2).click();

    await page.getByRole('button', { name: 'More options' }).click();
    expect(await page.locator('.video-more__note').textContent())
      .toBe('A part is saved without subtitles, chapters and SponsorBlock — they follow the whole video’s timing.');
    expect(await page.locator('[data-option="subtitles"]').innerText()).toContain('Subtitles (en, de, fr, es, ja, pt)');
    for (const option of ['subtitles', 'chapters', 'sponsorblock']) {
      expect(await page.locator(`[data-option="${option}"]`).evaluate((e) => (e as HTMLElement).inert)).toBe(true);
    }
    // Inert: a click reaches none of them.
    await page.getByRole('switch', { name: 'Embed subtitles' }).click({ force: true });
    expect(await page.getByRole('switch', { name: 'Embed subtitles' }).getAttribute('aria-checked')).toBe('true');
    expect(await page.locator('[data-option="embed"]').evaluate((e) => (e as HTMLElement).inert)).toBe(false);
    await page.getByRole('checkbox', { name: 'Metadata' }).uncheck();
    await page.locator('.timeline').scrollIntoViewIfNeeded();
    await screenshot(page, 'video-window-part-dark.png');
    await page.getByRole('button', { name: 'Later' }).click();
    await expect.poll(() => closed(page)).toBe(1);
    const decision = await lastDecision(page);
    expect(decision.section).toEqual({ start: 302, end: 540 });
    expect(decision.mode).toEqual({ type: 'later' });
    expect(decision.options).toEqual({ container: 'mp4', audioFormat: 'mp3', embedSubtitles: true, subLangs: ['en', 'de'], embedThumbnail: true,
      embedMetadata: false, embedChapters: true, sponsorblock: { mode: 'remove', categories: ['sponsor', 'selfpromo', 'interaction'] } });
    readsAs('OutputOptions', decision.options);
    await page.close();
  });

  test('while confirming, the three start buttons wait; success closes the window', async () => {
    const page = await openVideo('v-chapters', { hold: ['confirm_video'] });
    await ready(page);
    await primary(page).click();
    await expect.poll(() => calls(page, 'confirm_video')).toHaveLength(1);
    const buttons = [primary(page), page.getByRole('button', { name: 'Later' }), page.getByRole('button', { name: 'Add to queue' })];
    for (const button of buttons) expect(await button.isDisabled()).toBe(true);
    expect(await closed(page)).toBe(0);
    await page.evaluate(() => window.__vanduMock!.release('confirm_video'));
    await expect.poll(() => closed(page)).toBe(1);
    expect(await calls(page, 'cancel_video')).toEqual([]);
    const added = await page.evaluate(() => window.__vanduInvoke!('bootstrap')) as { items: { fileName: string; status: string }[] };
    expect(added.items.filter((i) => i.fileName === 'Harbour lights at dusk.mp4').map((i) => i.status)).toEqual(['downloading']);
    await page.close();
  });

  test('a live video offers no part and sends none; the frame close cancels the request', async () => {
    const page = await openVideo('v-live');
    await ready(page);
    expect(await page.getByRole('radiogroup', { name: 'Part of the video' }).count()).toBe(0);
    expect(await page.locator('.video-heading__meta').textContent()).toBe('Port Authority · Live · live.example');
    await page.getByRole('button', { name: 'Close' }).click();
    await expect.poll(() => calls(page, 'cancel_video')).toEqual([{ id: 'v-live' }]);
    expect(await closed(page)).toBe(1);
    await page.close();
  });

  test('a playlist: every entry selected, none disables Download but not Later, a queue sends the chosen ones', async () => {
    const page = await openVideo('v-playlist', { settings: { video: { preferredHeight: 720 } } });
    await ready(page);
    const head = page.getByRole('checkbox', { name: '3 of 3 selected' });
    expect(await head.isChecked()).toBe(true);
    expect(await page.locator('.video-heading__meta').textContent()).toBe('Playlist · 3 videos');
    expect(await page.locator('#video-quality-head').textContent()).toBe('Quality for every video');
    expect(await page.getByRole('radio', { checked: true }).locator('.quality-row__label').textContent()).toBe('720p');
    expect(await primary(page).textContent()).toBe('Download 3 videos');
    expect(await page.getByLabel('File name').count()).toBe(0);
    await screenshot(page, 'video-window-playlist-dark.png');

    await head.uncheck();
    expect(await primary(page).isDisabled()).toBe(true);
    expect(await page.getByRole('button', { name: 'Later' }).isDisabled()).toBe(false);
    expect(await page.getByRole('button', { name: 'Add to queue' }).isDisabled()).toBe(false);
    await page.locator('.playlist__row').nth(2).click();
    await page.getByRole('checkbox', { name: `Select https://www.youtube.com/watch?v=entry2` }).check();
    expect(await page.getByRole('checkbox', { name: '2 of 3 selected' }).evaluate((e) => (e as HTMLInputElement).indeterminate)).toBe(true);
    await page.getByRole('radio', { name: 'MP3 audio' }).click();
    expect(await primary(page).textContent()).toBe('Download 2 as MP3');
    await page.getByRole('checkbox', { name: 'One at a time' }).check();
    await page.getByRole('button', { name: 'Add to queue' }).click();
    const menu = page.getByRole('menu');
    await menu.getByRole('menuitem').first().click();
    await expect.poll(() => closed(page)).toBe(1);
    const decision = await lastDecision(page);
    expect(decision.entries).toEqual([
      { url: 'https://www.youtube.com/watch?v=entry2', title: null, index: 2 },
      { url: 'https://www.youtube.com/watch?v=entry3', title: 'Episode 3: Lighthouses', index: 3 },
    ]);
    expect(decision.oneAtATime).toBe(true);
    expect((decision.mode as { type: string }).type).toBe('queue');
    expect((decision.choice as { id: string }).id).toBe('a-mp3');
    await page.close();
  });

  test('light and Arabic: the video, the part and the playlist', async () => {
    for (const look of [{ theme: 'light' }, { language: 'ar' }] as const) {
      const suffix = 'theme' in look ? 'light' : 'ar';
      const page = await openVideo('v-chapters', {}, look);
      await ready(page);
      await screenshot(page, `video-window-${suffix}.png`);
      await page.locator('.video-formats [role="radiogroup"]').nth(1).getByRole('radio').nth(1).click();
      expect(await page.locator('.timeline').getAttribute('dir')).toBe('ltr');
      await page.locator('.timeline').scrollIntoViewIfNeeded();
      await screenshot(page, `video-window-part-${suffix}.png`);
      await page.close();
      const list = await openVideo('v-playlist', {}, look);
      await ready(list);
      await screenshot(list, `video-window-playlist-${suffix}.png`);
      await list.close();
    }
    // The window at its smallest width: the footer's buttons stay in it.
    const narrow = await openVideo('v-chapters', {}, { width: 420, height: 480 });
    await ready(narrow);
    await narrow.getByRole('radio', { name: 'Only a part' }).click();
    await narrow.locator('.timeline').scrollIntoViewIfNeeded();
    await screenshot(narrow, 'video-window-part-narrow.png');
    const footer = await narrow.locator('.video-footer').boundingBox();
    for (const button of await narrow.locator('.video-footer button').all()) {
      const box = (await button.boundingBox())!;
      expect(box.x >= footer!.x && box.x + box.width <= footer!.x + footer!.width).toBe(true);
    }
    await narrow.close();
  });
});
