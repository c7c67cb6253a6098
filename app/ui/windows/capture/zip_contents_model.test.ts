import { describe, expect, test } from 'vitest';
import probed from '../../../records/fixtures/PendingCapture.probed.json';
import type { PendingCapture, ZipEntry } from '../../shell/records/generated';
import {
  extractErrorKey, isPeekableZip, listErrorKey, loneFolderChain, savingProgress, unpackedTotal, visibleRows, withOutcome,
  withProgress, zipTree, type EntryState,
} from './zip_contents_model';

const capture = probed as PendingCapture;
const entry = (index: number, path: string, size = 10): ZipEntry => ({ index, path, size, encrypted: false, extractable: true });

describe('when the section is shown', () => {
  test.each([
    ['a resumable .zip over http', {}, true],
    ['a ZIP type without the name', { fileName: 'bundle', mime: 'application/x-zip-compressed' }, true],
    ['the name in capitals', { fileName: 'BUNDLE.ZIP', mime: null }, true],
    ['not resumable', { resumable: false }, false],
    ['resumable unknown', { resumable: null }, false],
    ['another name and type', { fileName: 'a.tar', mime: 'application/x-tar' }, false],
    ['not http', { kind: 'ftp' }, false],
  ] as const)('%s', (_name, change, shown) => {
    expect(isPeekableZip({ ...capture, fileName: 'bundle.zip', mime: 'application/zip', resumable: true, kind: 'http', ...change } as PendingCapture)).toBe(shown);
  });
  test('no capture yet', () => expect(isPeekableZip(null)).toBe(false));
});

describe('the tree', () => {
  test('the chain of lone folders from the top is opened: app and app/bin, not app/bin/lib beside a file', () => {
    const tree = zipTree([entry(1, 'app/bin/run'), entry(2, 'app/bin/lib/x.so'), entry(3, 'app/bin/tool')]);
    expect(loneFolderChain(tree)).toEqual(['app', 'app/bin']);
    expect(loneFolderChain(zipTree([entry(0, 'a.txt'), entry(1, 'docs/b.txt')]))).toEqual([]);
    expect(loneFolderChain(zipTree([entry(0, 'only.txt')]))).toEqual([]);
  });

  test('visible rows walk depth first, folders first, into expanded folders only', () => {
    const tree = zipTree([entry(0, 'b.txt'), entry(1, 'docs/a.txt'), entry(2, 'docs/sub/c.txt'), entry(3, 'a.txt')]);
    const shown = (expanded: string[]) => visibleRows(tree, new Set(expanded)).map((r) => `${r.depth}:${r.node.path}`);
    expect(shown([])).toEqual(['0:docs', '0:a.txt', '0:b.txt']);
    expect(shown(['docs'])).toEqual(['0:docs', '1:docs/sub', '1:docs/a.txt', '0:a.txt', '0:b.txt']);
    expect(shown(['docs', 'docs/sub'])).toEqual(['0:docs', '1:docs/sub', '2:docs/sub/c.txt', '1:docs/a.txt', '0:a.txt', '0:b.txt']);
    expect(shown(['docs/sub'])).toEqual(['0:docs', '0:a.txt', '0:b.txt']);
  });

  test('the unpacked total is every entry\'s size', () => {
    expect(unpackedTotal([entry(0, 'a', 5), entry(1, 'b', 7)])).toBe(12);
    expect(unpackedTotal([])).toBe(0);
  });
});

describe('entry states', () => {
  const saving = new Map<number, EntryState>([[1, { kind: 'saving', done: 0 }], [2, { kind: 'saved', path: '/d/x' }]]);

  test('a zipProgress moves a saving entry of this capture only', () => {
    expect(withProgress(saving, 'c1', { captureId: 'c1', index: 1, done: 500, total: 1000 }).get(1)).toEqual({ kind: 'saving', done: 500 });
    for (const event of [
      { captureId: 'other', index: 1, done: 500, total: 1000 },  // another capture
      { captureId: 'c1', index: 2, done: 500, total: 1000 },  // saved already
      { captureId: 'c1', index: 3, done: 500, total: 1000 },  // idle
    ]) {
      expect(withProgress(saving, 'c1', event)).toBe(saving);
    }
  });

  test.each([
    ['a path: saved', { path: '/d/a.txt' }, { kind: 'saved', path: '/d/a.txt' }],
    ['cancelled: idle again, no text', { error: 'zip:cancelled' }, undefined],
    ['another code: failed with it', { error: 'zip:disk' }, { kind: 'failed', error: 'zip:disk' }],
  ] as const)('the end of an extraction, %s', (_name, outcome, state) => {
    expect(withOutcome(saving, 1, outcome).get(1)).toEqual(state);
  });

  test.each([
    [0, 0, null],
    [0, 100, 0],
    [50, 100, 0.5],
    [150, 100, 1],
  ])('progress of %d bytes of %d', (done, size, progress) => {
    expect(savingProgress(done, size)).toBe(progress);
  });
});

describe('the texts of the codes', () => {
  const general = 'The server didn’t answer as expected. Try again later.';
  test.each([
    ['zip:noRanges', "This file's contents can't be previewed before downloading.", general],
    ['zip:notZip', 'This doesn’t look like a ZIP archive, so there’s no list of files to show.', general],
    ['zip:split', 'This archive is split into parts, and its list of files isn’t in this one.', general],
    ['zip:tooBig', 'This archive holds too many files to list here.', general],
    ['zip:protected', 'The server didn’t let Vandu in. The download may need the browser’s sign-in.',
      'The server didn’t let Vandu in. The download may need the browser’s sign-in.'],
    ['zip:changed', 'The file on the server has changed. Close this window and add the download again.',
      'The file on the server has changed. Close this window and add the download again.'],
    ['zip:server', general, general],
    ['zip:network', 'Couldn’t reach the server. Check the connection and try again.',
      'Couldn’t reach the server. Check the connection and try again.'],
    ['zip:damaged', 'The archive’s list of files is damaged.', 'The file came out damaged, so it wasn’t kept.'],
    ['zip:disk', general, 'Couldn’t save the file in this folder.'],
    ['zip:threat', general, 'Your antivirus found a threat in this file, so it wasn’t kept.'],
    ['zip:unsupported', general, general],
    ['zip:somethingNew', general, general],
    ['a plain error text', general, general],
  ])('%s', (code, listed, extracted) => {
    expect(listErrorKey(code)).toBe(listed);
    expect(extractErrorKey(code)).toBe(extracted);
  });
});
