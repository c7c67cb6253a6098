import { describe, expect, test } from 'vitest';
import { chapteredVideo, choice, playlist } from '../../shell/bridge/mock/video_fixtures';
import type { Probe } from '../../shell/records/generated';
import { PLAYLIST_CHOICES } from './video_choices';
import {
  openedEmbedChoices, primaryText, subtitleLanguages, toolAfter, toolLine, videoDecision, videoTitle, type DecisionInput,
} from './video_decision';
import { partSize } from './video_part';

const LRI = '\u2066';
const PDI = '\u2069';
const v1080 = choice('v1080', { label: '1080p60 · AV1', height: 1080 });
const mp3 = choice('a-mp3', { kind: 'audio', label: 'MP3', audioFormat: 'mp3' });

describe('primary button', () => {
  test.each([
    { name: 'playlist, MP3', playlist: true, format: 'mp3', section: null, choice: mp3, selected: 3, text: 'Download 3 as MP3' },
    { name: 'playlist, video', playlist: true, format: 'mp4', section: null, choice: v1080, selected: 2, text: 'Download 2 videos' },
    { name: 'playlist of one', playlist: true, format: 'mp4', section: null, choice: v1080, selected: 1, text: 'Download 1 video' },
    { name: 'part, MP3', playlist: false, format: 'mp3', section: { start: 2, end: 6 }, choice: mp3, selected: 0, text: `Download ${LRI}0:02–0:06${PDI} · MP3` },
    { name: 'part, video', playlist: false, format: 'mp4', section: { start: 62, end: 3725 }, choice: v1080, selected: 0, text: `Download ${LRI}1:02–1:02:05${PDI} · 1080p60 MKV` },
    { name: 'whole, MP3', playlist: false, format: 'mp3', section: null, choice: mp3, selected: 0, text: 'Download MP3' },
    { name: 'whole, video', playlist: false, format: 'mp4', section: null, choice: v1080, selected: 0, text: 'Download 1080p60 MKV' },
    { name: 'no choice', playlist: false, format: 'mp4', section: null, choice: null, selected: 0, text: 'Download' },
    { name: 'a part without a choice', playlist: false, format: 'mp4', section: { start: 2, end: 6 }, choice: null, selected: 0, text: 'Download' },
  ] as const)('$name → "$text"', ({ name: _, ...given }) => {
    const { text, ...input } = given;
    expect(primaryText({ ...input, container: 'mkv' })).toBe(text);
  });
});

describe('title and tool line', () => {
  test.each([
    { probe: chapteredVideo, request: { title: 'Page title' }, title: 'Harbour lights at dusk' },
    { probe: { ...chapteredVideo, title: '' } as Probe, request: { title: 'Page title' }, title: 'Page title' },
    { probe: { ...playlist, title: null } as Probe, request: { title: null }, title: 'Video' },
    { probe: null, request: null, title: 'Video' },
  ])('→ "$title"', ({ probe, request, title }) => {
    expect(videoTitle(probe, request)).toBe(title);
  });

  test.each([
    { tool: 'ytdlp', downloaded: 42, total: 100, line: 'Downloading yt-dlp for videos… 42 %', kept: true },
    { tool: 'deno', downloaded: 2, total: 3, line: 'Downloading Deno for videos… 67 %', kept: true },
    { tool: 'ffmpeg', downloaded: 5 * 1024 * 1024, total: null, line: 'Downloading ffmpeg for videos… 5.0 MB', kept: true },
    { tool: 'other', downloaded: 100, total: 100, line: 'Downloading other for videos… 100 %', kept: false },
    { tool: 'ffprobe', downloaded: 0, total: 0, line: 'Downloading ffprobe for videos… 0 B', kept: false },
  ])('$tool $downloaded of $total → "$line"', ({ line, kept, ...progress }) => {
    expect(toolLine(progress)).toBe(line);
    expect(toolAfter(progress) !== null).toBe(kept);
  });
});

describe('the embed choices to start with', () => {
  test.each([
    { settings: undefined, opened: { embedSubtitles: false, subtitleLangs: 'en.*', embedThumbnail: true, embedMetadata: true, embedChapters: true, sponsorblock: 'off' } },
    { settings: { embedSubtitles: true, subtitleLangs: 'de', embedThumbnail: false, embedMetadata: false, embedChapters: false, sponsorblock: 'remove' } as const,
      opened: { embedSubtitles: true, subtitleLangs: 'de', embedThumbnail: false, embedMetadata: false, embedChapters: false, sponsorblock: 'remove' } },
  ])('settings $settings', ({ settings, opened }) => {
    expect(openedEmbedChoices(settings)).toEqual(opened);
  });
});

describe('estimated part size', () => {
  test.each([
    { part: { start: 0, end: 60 }, est: 754_000, duration: 754, total: 754, size: 60_000 },
    { part: { start: 10, end: 11 }, est: 1000, duration: 3, total: 3, size: 333 },
    { part: { start: 0, end: 30 }, est: 600, duration: null, total: 60, size: 300 },
    { part: { start: 0, end: 30 }, est: null, duration: 60, total: 60, size: null },
    { part: { start: 0, end: 30 }, est: 600, duration: 0, total: 0, size: null },
  ])('$part of $est bytes over $duration s → $size', ({ part, est, duration, total, size }) => {
    expect(partSize(part, est, duration, total)).toBe(size);
  });
});

describe('decision', () => {
  const base: DecisionInput = {
    request: { id: 'req1', pageUrl: 'https://www.youtube.com/watch?v=dQw4w9WgXcQ' }, probe: chapteredVideo, title: 'Harbour lights at dusk',
    choice: v1080, container: 'mp4', embedSubtitles: true, subtitleLangs: ' en.*, de  fr,,', embedThumbnail: true, embedMetadata: false,
    embedChapters: true, sponsorblock: 'mark', saveDir: '', selected: new Set(), oneAtATime: true, section: null, fileName: null,
    proposedName: 'Harbour lights at dusk [dQw4w9WgXcQ]', mode: { type: 'now' },
  };

  test('a whole video: every key, the empty ones left out', () => {
    expect(videoDecision(base)).toEqual({
      captureId: 'req1', pageUrl: base.request.pageUrl, choice: v1080,
      options: { container: 'mp4', audioFormat: 'mp3', embedSubtitles: true, subLangs: ['en.*', 'de', 'fr'], embedThumbnail: true,
        embedMetadata: false, embedChapters: true, sponsorblock: { mode: 'mark', categories: ['sponsor', 'selfpromo', 'interaction'] } },
      title: 'Harbour lights at dusk', thumbnail: (chapteredVideo as { thumbnail: string }).thumbnail, duration: 754.4, entries: [],
      oneAtATime: false, mode: { type: 'now' },
    });
  });

  test.each([
    { name: 'a folder', change: { saveDir: '/media/v' }, keys: { saveDir: '/media/v' } },
    { name: 'a part', change: { section: { start: 2, end: 6 } }, keys: { section: { start: 2, end: 6 } } },
    { name: 'a typed name', change: { fileName: '  My clip ' }, keys: { fileName: 'My clip' } },
    { name: 'the proposed name typed', change: { fileName: ' Harbour lights at dusk [dQw4w9WgXcQ] ' }, keys: { fileName: undefined } },
    { name: 'a blank name', change: { fileName: '   ' }, keys: { fileName: undefined } },
    { name: 'later', change: { mode: { type: 'later' } }, keys: { mode: { type: 'later' } } },
    { name: 'a queue', change: { mode: { type: 'queue', queueId: 'q2' } }, keys: { mode: { type: 'queue', queueId: 'q2' } } },
    { name: 'no thumbnail or duration', change: { probe: { ...chapteredVideo, thumbnail: null, duration: null } as Probe },
      keys: { thumbnail: undefined, duration: undefined } },
  ] as const)('$name', ({ change, keys }) => {
    const sent = videoDecision({ ...base, ...change } as DecisionInput);
    for (const [key, value] of Object.entries(keys)) {
      if (value === undefined) expect(key in sent).toBe(false);
      else expect(sent[key as keyof typeof sent]).toEqual(value);
    }
  });

  test('a playlist: the selected entries in playlist order with their places, one at a time, no file name', () => {
    const entries = (playlist as { entries: { url: string }[] }).entries;
    const sent = videoDecision({
      ...base, probe: playlist, choice: PLAYLIST_CHOICES[2]!, selected: new Set([entries[2]!.url, entries[1]!.url]), fileName: 'typed',
    });
    expect(sent.entries).toEqual([
      { url: entries[1]!.url, title: null, index: 2 },
      { url: entries[2]!.url, title: 'Episode 3: Lighthouses', index: 3 },
    ]);
    expect(sent.oneAtATime).toBe(true);
    expect(sent.choice).toEqual({ id: 'v720', kind: 'video', label: '720p', subLabel: 'smaller files', hdr: false, container: 'mp4', accelerable: false, height: 720 });
    expect(['fileName', 'thumbnail', 'duration', 'section'].filter((k) => k in sent)).toEqual([]);
    expect(videoDecision({ ...base, probe: playlist, selected: new Set() }).entries).toEqual([]);
  });

  test.each([
    { text: 'en.*', langs: ['en.*'] },
    { text: ' en, de\tfr\n ja ,, ', langs: ['en', 'de', 'fr', 'ja'] },
    { text: '  , ', langs: [] },
  ])('subtitle languages "$text" → $langs', ({ text, langs }) => {
    expect(subtitleLanguages(text)).toEqual(langs);
  });
});
