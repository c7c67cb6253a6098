import { describe, expect, test } from 'vitest';
import type { TorrentInfo } from '../../shell/records/generated';
import { chooseCategory, setFolder, type SaveTarget } from '../../shell/add/save_target';
import { buildFileTree, toggleNode } from '../../texts';
import { addArgs, canAdd, firstExpanded, onlyFiles, openedTarget, routeSource, selectedSize } from './torrent_rules';

const info = (files: [string, number][]): TorrentInfo => ({
  infoHash: '0123456789abcdef0123456789abcdef01234567', name: 'Album',
  totalSize: files.reduce((s, [, size]) => s + size, 0),
  files: files.map(([path, size], index) => ({ index, path, size })),
});
const album = info([['a.bin', 10], ['sub\\b.bin', 20], ['sub\\c.bin', 30], ['d.bin', 40]]);

test.each([
  ['MAGNET:?xt=urn:btih:abc', { source: { type: 'url', value: 'MAGNET:?xt=urn:btih:abc' } }],
  ['Https://host/a.torrent', { source: { type: 'url', value: 'Https://host/a.torrent' } }],
  ['http://host/a.torrent', { source: { type: 'url', value: 'http://host/a.torrent' } }],
  ['C:\\Users\\me\\a.torrent', { path: 'C:\\Users\\me\\a.torrent' }],
  ['/home/me/magnet:x.torrent', { path: '/home/me/magnet:x.torrent' }],
  ['ftp://host/a.torrent', { path: 'ftp://host/a.torrent' }],
])('the route source %s', (text, expected) => {
  expect(routeSource(text)).toEqual(expected);
});

describe('the file choice sent', () => {
  test('every file selected sends null', () => {
    expect(onlyFiles(album, new Set([3, 1, 0, 2]))).toBeNull();
  });
  test('one deselected sends the others ascending, whatever the click order', () => {
    let selection = new Set<number>();
    for (const i of [3, 0, 2]) selection = toggleNode({ files: [i] }, selection);
    expect(onlyFiles(album, selection)).toEqual([0, 2, 3]);
    const all = new Set([0, 1, 2, 3]);
    expect(onlyFiles(album, toggleNode({ files: [1] }, all))).toEqual([0, 2, 3]);
  });
});

test('nothing selected: nothing can be added and the selected size is 0 (the card shows the total)', () => {
  expect(canAdd(album, new Set(), false)).toBe(false);
  expect(selectedSize(album, new Set())).toBe(0);
  expect(canAdd(album, new Set([0]), false)).toBe(true);
  expect(canAdd(album, new Set([0]), true)).toBe(false);
  expect(canAdd(null, new Set([0]), false)).toBe(false);
  expect(selectedSize(album, new Set([1, 3]))).toBe(60);
});

describe('category and folder', () => {
  const categories = [
    { id: 'video', name: 'Video', saveDir: null, extensions: ['mkv', 'mp4'] },
    { id: 'music', name: 'Music', saveDir: '/music', extensions: ['flac'] },
    { id: 'other', name: 'Other', saveDir: null, extensions: [] },
  ];
  const downloads = { defaultDir: '/home/u/Downloads', useCategoryFolders: true };
  const start: SaveTarget = { folder: '', folderSet: false, category: 'other' };
  const movie = info([['Film/extras/a.flac', 5], ['Film/film.mkv', 900], ['Film/b.nfo', 1]]);

  test('a video-heavy torrent opens in video and its folder', () => {
    expect(openedTarget(start, movie, categories, downloads)).toEqual({ folder: '/home/u/Downloads/Video', folderSet: false, category: 'video' });
  });
  test('once a folder is typed, neither the opening nor a category change moves it', () => {
    const typed = setFolder(start, '/mine');
    const opened = openedTarget(typed, movie, categories, downloads);
    expect(opened).toEqual({ folder: '/mine', folderSet: true, category: 'video' });
    expect(chooseCategory(opened, 'music', categories, downloads).folder).toBe('/mine');
    expect(chooseCategory(openedTarget(start, movie, categories, downloads), 'music', categories, downloads).folder).toBe('/music');
  });
});

test('of five top-level folders the first three in tree order open; files are not folders', () => {
  const tree = buildFileTree(info([['e/1', 1], ['x.bin', 1], ['b/1', 1], ['d/1', 1], ['a/1', 1], ['c/1', 1]]).files);
  expect(firstExpanded(tree)).toEqual(new Set(['a', 'b', 'c']));
});

test('the add: an empty folder field sends no saveDir, a folder is sent as typed', () => {
  const source = { type: 'url', value: 'magnet:?x' } as const;
  const base = { source, info: album, selection: new Set([0, 2]), category: 'other', mode: { type: 'now' } as const };
  expect(addArgs({ ...base, folder: '  ' })).toEqual({
    source, name: 'Album', size: 40, onlyFiles: [0, 2], category: 'other', mode: { type: 'now' },
  });
  expect('saveDir' in addArgs({ ...base, folder: '' })).toBe(false);
  expect(addArgs({ ...base, folder: '/d' }).saveDir).toBe('/d');
});
