import { describe, expect, test } from 'vitest';
import type { DownloadItem, MediaFile, ShrinkPlan } from '../records/generated';
import { kindOfFileName, ownTarget } from './kinds';
import { convertibleItemPath, selectedConvertiblePaths } from './item_paths';
import { committedCustomMb, presetMenuLabel, shrinkLabel, targetBytesFor } from './presets';
import { problemText } from './problems';
import { quickConvertTargets } from './targets';
import { beforeAfterText, fileDescription, fileNameOfPath, forecastLine, shrinkWarning } from './file_texts';

const file = (more: Partial<MediaFile>): MediaFile => ({
  path: '/d/clip.mp4', name: 'clip.mp4', size: 50_000_000, kind: 'video', ext: 'mp4', width: 1920, height: 1080,
  duration: 95, fps: 30, videoCodec: 'h264', audioCodec: 'aac', videoKbps: 4000, audioKbps: 128, hasAudio: true,
  hasAlpha: false, hasCover: false, pixFmt: 'yuv420p', tiled: false, folder: false, targets: ['mp3', 'webm'], problem: null,
  ...more,
});
const plan = (more: Partial<ShrinkPlan>): ShrinkPlan => ({
  verdict: 'ok', grade: 'good', ext: 'mp4', estSize: 19_000_000, width: 1280, height: 720, fps: null, videoKbps: 1500,
  audioKbps: null, ...more,
});

describe('kinds and targets', () => {
  test.each([
    ['photo.JPG', 'image'], ['x.jfif', 'image'], ['song.M4B', 'audio'], ['take.aiff', 'audio'], ['clip.m2ts', 'video'],
    ['movie.3gp', 'video'], ['setup.exe', 'other'], ['.mp4', 'other'], ['README', 'other'], ['archive.tar.gz', 'other'],
    ['two.dots.webm', 'video'],
  ])('%s is %s', (name, kind) => {
    expect(kindOfFileName(name)).toBe(kind);
  });

  test.each([
    ['song.M4B', 'm4a'], ['a.oga', 'ogg'], ['b.jpeg', 'jpg'], ['c.m4v', 'mp4'], ['d.mkv', undefined], ['e.heic', undefined],
  ])('%s already is %s', (name, own) => {
    expect(ownTarget(name)).toBe(own);
  });

  test.each([
    ['song.M4B', ['mp3', 'wav', 'flac']],
    ['clip.mp4', ['mp3', 'webm', 'gif']],
    ['clip.mkv', ['mp4', 'mp3', 'webm', 'gif']],
    ['photo.png', ['jpg', 'webp']],
    ['notes.txt', []],
  ])('quick targets of %s', (name, targets) => {
    expect(quickConvertTargets(name)).toEqual(targets);
  });
});

describe('sizes', () => {
  test.each([
    ['whatsapp', 10, 16_000_000], ['discord', 10, 20_000_000], ['email', 10, 25_000_000],
    ['custom', 2.5, 2_500_000], ['nonsense', 10, 20_000_000],
  ])('%s with a custom %d MB aims under %d bytes', (choice, customMb, bytes) => {
    expect(targetBytesFor(choice, customMb)).toBe(bytes);
  });

  test.each([[0, 1], [-3, 1], [250_000, 100_000], [12, 12], [Number.NaN, 1]])('a typed %d MB commits as %d', (typed, kept) => {
    expect(committedCustomMb(typed)).toBe(kept);
  });

  test('menu labels and shrink labels', () => {
    expect(presetMenuLabel('discord')).toBe('Discord · 20 MB');
    expect(presetMenuLabel('whatsapp')).toBe('WhatsApp · 16 MB');
    expect(presetMenuLabel('gone')).toBe('gone · 0 MB');
    expect(shrinkLabel('email')).toBe('E-mail');
    expect(shrinkLabel('custom')).toBe('smaller');
  });
});

describe('texts', () => {
  test.each([
    [{ sizeBytes: 25_000_000 }, 'Already under 25 MB: nothing to do.'],
    [{ sizeBytes: 24_600_000 }, 'Already under 25 MB: nothing to do.'],
    [{}, 'Already small enough: nothing to do.'],
  ])('alreadySmall given %o', (context, text) => {
    expect(problemText('alreadySmall', context)).toBe(text);
  });

  test.each([
    ['gif', 'GIF is for short clips: this video is longer than a minute.'],
    ['mp4', 'Too long for this size: it would be unwatchable. Pick a bigger size.'],
    [null, 'Too long for this size: it would be unwatchable. Pick a bigger size.'],
  ] as const)('tooLong for a %s target', (target, text) => {
    expect(problemText('tooLong', { target })).toBe(text);
  });

  test('a missing problem reads as a failed conversion; access names the permission', () => {
    expect(problemText(null)).toBe('The conversion didn’t work.');
    expect(problemText('access')).toBe('Vandu can’t save next to the original (no permission).');
  });

  test.each([
    ['a smaller video at a lower rate', file({}), plan({ fps: 24 }), '1080p → 720p · 24 fps'],
    ['a rate within half a frame is not named', file({}), plan({ fps: 29.6, width: 1920, height: 1080 }), '1080p'],
    ['sound bit rate', file({ kind: 'audio', width: null, height: null, ext: 'mp3' }), plan({ audioKbps: 96, width: null, height: null }), 'sound 96 kbps'],
    ['a picture changing format', file({ kind: 'image', ext: 'png', width: 4000, height: 3000 }), plan({ ext: 'jpg', width: 2000, height: 1500 }), '4000 × 3000 → 2000 × 1500 · JPG'],
    ['a picture keeping its size and format', file({ kind: 'image', ext: 'JPG', width: 800, height: 600 }), plan({ ext: 'jpg', width: 800, height: 600 }), '800 × 600'],
  ])('forecast line: %s', (_name, f, p, line) => {
    expect(forecastLine(f, p)).toBe(line);
  });

  test.each([
    ['a video that cannot fit', file({}), plan({ verdict: 'tooLong' }), 'danger', '1:35 of video won’t fit into 20 MB and still be watchable. Pick a bigger size.'],
    ['sound that cannot fit', file({ kind: 'audio' }), plan({ verdict: 'tooLong' }), 'danger', '1:35 of sound can’t fit into 20 MB. Pick a bigger size.'],
    ['a picture that cannot fit', file({ kind: 'image' }), plan({ verdict: 'tooLong' }), 'danger', 'This picture can’t get that small without turning into a thumbnail.'],
    ['an unreadable file', file({}), plan({ verdict: 'unknown', grade: null }), 'danger', 'The converter can’t read this file.'],
    ['a blurry video', file({}), plan({ grade: 'low' }), 'warning', '1:35 of video is a lot for 20 MB: expect a blurry picture.'],
    ['thin sound', file({ kind: 'audio' }), plan({ grade: 'low' }), 'warning', '1:35 is a lot for 20 MB: the sound will be thin.'],
    ['a small picture', file({ kind: 'image' }), plan({ grade: 'low' }), 'warning', 'The picture gets quite small.'],
  ])('warning: %s', (_name, f, p, tone, text) => {
    expect(shrinkWarning(f, p, 20_000_000)).toEqual({ text, tone });
  });

  test('a good plan warns of nothing', () => {
    expect(shrinkWarning(file({}), plan({ grade: 'good' }), 20_000_000)).toBeNull();
  });

  test.each([
    [file({}), 'Video · 1080p · 1:35'],
    [file({ kind: 'image', width: 640, height: 480, duration: null }), 'Picture · 640 × 480'],
    [file({ kind: 'audio', width: null, height: null, duration: 0 }), 'Sound'],
    [file({ folder: true, kind: 'other' }), 'Folder'],
  ])('description of %#', (f, text) => {
    expect(fileDescription(f)).toBe(text);
  });

  test('names and sizes of paths and jobs', () => {
    expect(fileNameOfPath('C:\\Users\\me\\a.mp4')).toBe('a.mp4');
    expect(fileNameOfPath('/home/me/b.webm')).toBe('b.webm');
    expect(beforeAfterText(2048, null)).not.toContain('→');
    expect(beforeAfterText(2048, 1024)).toContain(' → ');
  });
});

const item = (more: Partial<DownloadItem>): DownloadItem =>
  ({ id: 'a', status: 'completed', trashed: false, saveDir: '/home/me/Downloads', fileName: 'photo.JPG', ...more }) as DownloadItem;

describe('convertible items', () => {
  test.each([
    ['a folder with backslashes', item({ saveDir: 'C:\\Users\\me\\Downloads' }), 'C:\\Users\\me\\Downloads\\photo.JPG'],
    ['a trailing separator', item({ saveDir: '/home/me/' }), '/home/me/photo.JPG'],
    ['a trailing backslash', item({ saveDir: 'D:\\' }), 'D:\\photo.JPG'],
    ['a trashed picture', item({ trashed: true }), null],
    ['an unfinished picture', item({ status: 'downloading' }), null],
    ['an archive', item({ fileName: 'archive.zip' }), null],
    ['no item', undefined, null],
  ])('%s', (_name, it, path) => {
    expect(convertibleItemPath(it)).toBe(path);
  });

  test.each([
    ['two finished media files', ['a', 'b'], ['/d/photo.JPG', '/d/song.mp3']],
    ['an archive among them', ['a', 'c'], []],
    ['an unfinished one among them', ['a', 'd'], []],
    ['a trashed one among them', ['b', 'e'], []],
    ['nothing selected', [], []],
  ])('selection: %s', (_name, selection, paths) => {
    const items = {
      a: item({ id: 'a', saveDir: '/d' }),
      b: item({ id: 'b', saveDir: '/d', fileName: 'song.mp3' }),
      c: item({ id: 'c', saveDir: '/d', fileName: 'archive.zip' }),
      d: item({ id: 'd', saveDir: '/d', fileName: 'clip.mp4', status: 'downloading' }),
      e: item({ id: 'e', saveDir: '/d', fileName: 'clip.mp4', trashed: true }),
    };
    expect(selectedConvertiblePaths({ items, selection })).toEqual(paths);
  });
});
