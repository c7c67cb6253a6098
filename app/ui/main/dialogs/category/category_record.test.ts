import { describe, expect, test } from 'vitest';
import type { Category } from '../../../shell/records/generated';
import { categoryId, categoryRecord, initialForm, parseExtensions } from './category_record';

const video: Category = { id: 'video', name: 'Video', icon: 'cat-video', extensions: ['mp4'], saveDir: null, builtin: true, position: 0 };
const music: Category = { id: 'music', name: 'Music', icon: 'cat-music', extensions: ['mp3'], saveDir: null, builtin: true, position: 1 };

describe('category id from the name', () => {
  test.each([
    ['My Fonts!', [], 'my-fonts-'],
    ['Fonts', [], 'fonts'],
    ['  Ünïcode  Stuff ', [], '-n-code-stuff'],
    ['!!!', [], '-'],
    // A new category must not replace one that exists (the built-in `video` included).
    ['Video', ['video'], 'video-2'],
    ['Video', ['video', 'video-2', 'video-3'], 'video-4'],
  ])('%j beside %j → %s', (name, taken, id) => expect(categoryId(name, taken, 1700)).toBe(id));
});

test('extensions split at spaces, commas and semicolons, one leading dot off, lower case', () => {
  expect(parseExtensions('.TTF, otf; woff2  .eot')).toEqual(['ttf', 'otf', 'woff2', 'eot']);
  expect(parseExtensions(' ,; ')).toEqual([]);
  expect(parseExtensions('..tar.GZ')).toEqual(['.tar.gz']);
});

describe('the saved record', () => {
  test('a new category: id from the name, position the number of categories, an empty folder is null', () => {
    const form = { ...initialForm(undefined), name: ' Fonts ', extensions: 'ttf', folder: '  ' };
    expect(categoryRecord(form, undefined, [video, music], 5)).toEqual({
      id: 'fonts', name: 'Fonts', icon: 'custom-folder', extensions: ['ttf'], saveDir: null, builtin: false, position: 2,
    });
  });

  test('a new "Video" beside the built-in gets video-2; the built-in is untouched', () => {
    const record = categoryRecord({ ...initialForm(undefined), name: 'Video' }, undefined, [video], 5);
    expect(record).toMatchObject({ id: 'video-2', builtin: false, position: 1 });
    expect(video).toEqual({ id: 'video', name: 'Video', icon: 'cat-video', extensions: ['mp4'], saveDir: null, builtin: true, position: 0 });
  });

  test('a built-in saved with its default icon keeps the stored icon; a chosen one replaces it', () => {
    const form = initialForm(music);
    expect(form).toEqual({ name: 'Music', icon: 'music', extensions: 'mp3', folder: '' });
    expect(categoryRecord({ ...form, name: 'Tunes', folder: '/m' }, music, [video, music], 5))
      .toEqual({ ...music, name: 'Tunes', saveDir: '/m' });
    expect(categoryRecord({ ...form, icon: 'star' }, music, [video, music], 5).icon).toBe('star');
  });
});
