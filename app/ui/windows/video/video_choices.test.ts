import { describe, expect, test } from 'vitest';
import { choice } from '../../shell/bridge/mock/video_fixtures';
import {
  PLAYLIST_CHOICES, containerName, currentChoice, mp3Choice, openedPlaylistQuality, openedVideoChoice, qualityName, settingsContainer,
  videoChoices,
} from './video_choices';

const ids = (list: readonly { id: string }[]) => list.map((c) => c.id);

const list = [
  choice('v2160', { height: 2160, fps: 30 }),
  choice('v1080-av1', { height: 1080, fps: 59.94 }),
  choice('v1080-h264', { height: 1080, fps: 60 }),
  choice('v1080-hdr', { height: 1080, fps: 60, hdr: true }),
  choice('v1080-30', { height: 1080, fps: 30 }),
  choice('a-opus', { kind: 'audio', audioFormat: 'opus' }),
  choice('v720', { height: 720 }),
  choice('a-mp3', { kind: 'audio', audioFormat: 'mp3' }),
  choice('vnone', {}),
  choice('vnone-fps0', { fps: 0.4 }),
];

describe('video choices', () => {
  test('duplicates by height, rounded frame rate and HDR keep the first; audio is left out', () => {
    expect(ids(videoChoices(list))).toEqual(['v2160', 'v1080-av1', 'v1080-hdr', 'v1080-30', 'v720', 'vnone']);
  });

  test.each([
    { given: list, mp3: 'a-mp3' },
    { given: list.filter((c) => c.id !== 'a-mp3'), mp3: 'a-opus' },
    { given: list.filter((c) => c.kind === 'video'), mp3: null },
  ])('the MP3 choice of $given.length choices is $mp3', ({ given, mp3 }) => {
    expect(mp3Choice(given)?.id ?? null).toBe(mp3);
  });

  test.each([
    { format: 'mp4', quality: 'v720', current: 'v720' },
    { format: 'mp4', quality: 'v1080-h264', current: 'v2160' },
    { format: 'mp4', quality: '', current: 'v2160' },
    { format: 'mp3', quality: 'v720', current: 'a-mp3' },
  ] as const)('$format with quality "$quality" → $current', ({ format, quality, current }) => {
    expect(currentChoice(list, format, quality)?.id).toBe(current);
  });

  test('no choices: no current choice', () => {
    expect(currentChoice([], 'mp4', 'x')).toBeNull();
    expect(currentChoice([], 'mp3', 'x')).toBeNull();
  });
});

describe('the first choice', () => {
  test.each([
    { preferred: undefined, preselected: null, opened: { quality: 'v1080-av1', format: 'mp4' } },
    { preferred: 1080, preselected: null, opened: { quality: 'v1080-av1', format: 'mp4' } },
    { preferred: 720, preselected: null, opened: { quality: 'v720', format: 'mp4' } },
    { preferred: 4320, preselected: null, opened: { quality: 'v2160', format: 'mp4' } },
    // "vnone" has no height, which counts 0 and so fits any preferred height.
    { preferred: 144, preselected: null, opened: { quality: 'vnone', format: 'mp4' } },
    { preferred: 720, preselected: 'a-mp3', opened: { quality: 'v720', format: 'mp3' } },
    { preferred: 720, preselected: 'v2160', opened: { quality: 'v2160', format: 'mp4' } },
    { preferred: 720, preselected: 'gone', opened: { quality: 'v720', format: 'mp4' } },
  ])('preferred $preferred, preselected $preselected → $opened', ({ preferred, preselected, opened }) => {
    expect(openedVideoChoice(list, preferred, preselected)).toEqual(opened);
  });

  test('no video choice fits: the first choice, whatever its kind', () => {
    const tall = [choice('a-mp3', { kind: 'audio' }), choice('v2160', { height: 2160 })];
    expect(openedVideoChoice(tall, 1080, null)).toEqual({ quality: 'a-mp3', format: 'mp4' });
    expect(openedVideoChoice([], 1080, null)).toEqual({ quality: '', format: 'mp4' });
  });

  test.each([
    { preferred: 1080, quality: 'v1080' },
    { preferred: undefined, quality: 'v1080' },
    { preferred: 720, quality: 'v720' },
    { preferred: 400, quality: 'v360' },
    { preferred: 200, quality: 'v1080' },
    { preferred: 2160, quality: 'v1080' },
  ])('a playlist with preferred height $preferred starts on $quality', ({ preferred, quality }) => {
    expect(openedPlaylistQuality(preferred)).toBe(quality);
  });

  test('the fixed playlist choices', () => {
    expect(PLAYLIST_CHOICES.map((c) => [c.id, c.kind, c.height ?? null])).toEqual([
      ['best', 'video', null], ['v1080', 'video', 1080], ['v720', 'video', 720], ['v480', 'video', 480], ['v360', 'video', 360],
      ['a-mp3', 'audio', null],
    ]);
    for (const c of PLAYLIST_CHOICES) expect([c.hdr, c.container, c.accelerable]).toEqual([false, 'mp4', false]);
    expect(PLAYLIST_CHOICES[5]).toMatchObject({ label: 'MP3', subLabel: '320 kbps', audioFormat: 'mp3', audioBitrateKbps: 320 });
  });
});

describe('container and quality names', () => {
  test.each([
    { setting: 'mp4', container: 'mp4', name: 'MP4' },
    { setting: 'mkv', container: 'mkv', name: 'MKV' },
    { setting: 'webm', container: 'webm', name: 'WebM' },
    { setting: 'avi', container: 'mp4', name: 'MP4' },
    { setting: undefined, container: 'mp4', name: 'MP4' },
  ])('setting $setting → $name', ({ setting, container, name }) => {
    expect(settingsContainer(setting)).toBe(container);
    expect(containerName(settingsContainer(setting))).toBe(name);
  });

  test.each([
    { label: '1080p60 · HDR · AV1', name: '1080p60' },
    { label: '720p', name: '720p' },
    { label: '4K·60', name: '4K·60' },
  ])('"$label" → "$name"', ({ label, name }) => {
    expect(qualityName(label)).toBe(name);
  });
});
