import { describe, expect, test } from 'vitest';
import { categoryFolder } from './category_folder';

const video = { id: 'video', name: 'Video', saveDir: null };
const own = { id: 'films', name: 'Films', saveDir: '/media/films' };
const on = (defaultDir: string) => ({ defaultDir, useCategoryFolders: true });

describe('categoryFolder', () => {
  test.each([
    ['a backslash folder joins with a backslash', 'video', on('D:\\Downloads'), 'D:\\Downloads\\Video'],
    ['trailing forward slashes are dropped', 'video', on('D:/Downloads/'), 'D:/Downloads/Video'],
    ['a POSIX folder joins with a slash', 'video', on('/home/u/Downloads/'), '/home/u/Downloads/Video'],
    ['a category with its own folder gives that folder', 'films', { defaultDir: '/d', useCategoryFolders: false }, '/media/films'],
    ['category folders off give the default folder', 'video', { defaultDir: '/home/u/Downloads', useCategoryFolders: false }, '/home/u/Downloads'],
    ['an unknown category gives the default folder', 'nope', on('/home/u/Downloads'), '/home/u/Downloads'],
    ['settings not loaded keep the current value', 'video', null, '/typed/here'],
  ])('%s', (_name, id, downloads, folder) => {
    expect(categoryFolder(id, '/typed/here', [video, own], downloads)).toBe(folder);
  });
});
