import { describe, expect, test } from 'vitest';
import { CATEGORY_ICONS, categoryIcon, guessCategory } from './categories';

describe('categoryIcon', () => {
  test.each([
    { id: 'music', icon: 'cat-music', expected: 'music', why: "the back end's built-in icon: the id's default" },
    { id: 'music', icon: 'star', expected: 'star', why: 'a listed icon is kept' },
    { id: 'video', icon: 'custom-folder', expected: 'video', why: 'custom-folder gives way to the default' },
    { id: 'books', icon: 'no-such-icon', expected: 'custom-folder', why: 'an unknown icon on a custom id' },
    { id: '', icon: 'cat-custom', expected: 'custom-folder', why: 'created with neither id nor icon' },
    { id: 'constructor', icon: '', expected: 'custom-folder', why: 'an id named like an object member' },
    { id: 'books', icon: 'model', expected: 'model', why: 'a listed icon on a custom id' },
  ])('$id / $icon → $expected ($why)', ({ id, icon, expected }) => {
    expect(categoryIcon({ id, icon })).toBe(expected);
  });

  test('offers twenty icons, custom-folder first', () => {
    expect(CATEGORY_ICONS).toHaveLength(20);
    expect(CATEGORY_ICONS[0]).toBe('custom-folder');
  });
});

describe('guessCategory', () => {
  const categories = [
    { id: 'video', extensions: ['mp4', 'mkv'] },
    { id: 'anime', extensions: ['.MKV'] },
    { id: 'music', extensions: ['flac'] },
  ];

  test.each([
    { files: [{ path: 'a/song.flac', size: 10 }, { path: 'a/movie.MKV', size: 900 }], expected: 'video', why: 'the largest file, first matching category' },
    { files: [{ path: 'x.flac', size: 5 }, { path: 'y.mkv', size: 5 }], expected: 'music', why: 'the first among equals' },
    { files: [{ path: 'notes.txt', size: 5 }], expected: 'other', why: 'no category has it' },
    { files: [{ path: '.hidden', size: 5 }], expected: 'other', why: 'a leading dot is no extension' },
    { files: [{ path: 'clips/.flac', size: 5 }], expected: 'other', why: 'nor in a folder' },
    { files: [{ path: 'v1.mkv\\README', size: 5 }], expected: 'other', why: "a folder's dot is no extension" },
    { files: [{ path: 'a.b/song.FLAC', size: 5 }], expected: 'music', why: "the file's own extension" },
    { files: [], expected: 'other', why: 'no files' },
  ])('$why', ({ files, expected }) => {
    expect(guessCategory(files, categories)).toBe(expected);
  });

  test('compares without a leading dot and case-insensitively', () => {
    expect(guessCategory([{ path: 'e.mkv', size: 1 }], categories.slice(1))).toBe('anime');
  });
});
