import { describe, expect, test } from 'vitest';
import type { BatchEntry } from '../../shell/records/generated';
import {
  batchDecision, batchTitle, editedName, nameSelectionEnd, shownName, shownPositions, shownState, summary, withKnownSizes, withShown,
} from './batch_model';

const entry = (url: string, fileName: string, category = '', size: number | null = 100): BatchEntry =>
  ({ url, fileName, size, mime: null, category, referer: null, text: null });

const zip = entry('https://h.example/a.zip', 'a.zip', 'compressed');
const pdf = entry('https://h.example/b.pdf', 'b.pdf', 'documents');
const noName = entry('https://h.example/get/c.ZIP', '', 'compressed');
const mp4 = entry('https://h.example/d.mp4', 'd.mp4', 'video', null);
const dotfile = entry('https://h.example/e', '.zip', '');
const entries = [zip, pdf, noName, mp4, dotfile];

describe('shown entries', () => {
  test.each([
    ['every entry without filters', 'all', '', [0, 1, 2, 3, 4]],
    // Upper case, a comma and a leading dot; a nameless entry by its address; ".zip" has no extension.
    ['"ZIP, .pdf" shows zip and pdf entries', 'all', 'ZIP, .pdf', [0, 1, 2]],
    ['a blank filter is no filter', 'all', ' ;, ', [0, 1, 2, 3, 4]],
    ['a category', 'compressed', '', [0, 2]],
    ['an empty category counts as "other"', 'other', '', [4]],
    ['category and extension together', 'documents', 'zip', []],
  ])('%s', (_, category, filter, positions) => expect(shownPositions(entries, category, filter)).toEqual(positions));
});

test('"Select all shown" under a category keeps the choices made in other categories', () => {
  const shown = shownPositions(entries, 'compressed', '');
  const before = new Set([pdf.url]);
  expect(shownState(entries, shown, before)).toBe('none');
  const after = withShown(entries, shown, before, true);
  expect([...after].sort()).toEqual([zip.url, pdf.url, noName.url].sort());
  expect(shownState(entries, shown, after)).toBe('all');
  expect(shownState(entries, shown, new Set([zip.url]))).toBe('some');
  expect([...withShown(entries, shown, after, false)]).toEqual([pdf.url]);
  expect(shownState(entries, [], after)).toBe('none');
  // Entries chosen while hidden are sent.
  expect(batchDecision('b1', entries, after, '', { type: 'now' }, {}).urls).toEqual([zip.url, pdf.url, noName.url]);
});

describe('names', () => {
  test.each([
    ['report.tar.gz', 6],
    ['report.TAR.gz', 6],
    ['photo.jpg', 5],
    ['README', 6],
    ['.bashrc', 7],
    ['.tar.gz', 7],
    ['a.b.c', 3],
  ])('renaming %j selects up to %i', (name, end) => expect(nameSelectionEnd(name)).toBe(end));

  test('an emptied name is the entry\'s own; a typed one is trimmed', () => {
    expect(editedName(zip, '   ')).toBe('a.zip');
    expect(editedName(zip, ' new.zip ')).toBe('new.zip');
  });

  test('a row shows the user\'s name, else the entry\'s, else the end of its address', () => {
    expect(shownName(zip, { [zip.url]: 'mine.zip' })).toBe('mine.zip');
    expect(shownName(zip, {})).toBe('a.zip');
    expect(shownName(noName, {})).toBe('c.ZIP');
  });
});

test('the summary counts an unknown size as 0 and an address listed twice in both places', () => {
  const twice = [zip, mp4, { ...zip }];
  expect(summary(twice, new Set([zip.url, mp4.url]))).toEqual({ chosen: 3, total: 3, bytes: 200 });
  expect(summary(twice, new Set())).toEqual({ chosen: 0, total: 3, bytes: 0 });
});

test('the decision: chosen addresses in the batch\'s order once each, the folder only when given, every name', () => {
  const selected = new Set([mp4.url, zip.url]);
  expect(batchDecision('b1', [zip, pdf, mp4, { ...zip }], selected, '', { type: 'later' }, { [pdf.url]: 'x.pdf' })).toEqual({
    id: 'b1', urls: [zip.url, mp4.url], mode: { type: 'later' }, names: { [pdf.url]: 'x.pdf' },
  });
  expect(batchDecision('b1', [zip], selected, '/dl', { type: 'now' }, {})).toEqual({
    id: 'b1', urls: [zip.url], saveDir: '/dl', mode: { type: 'now' }, names: {},
  });
});

test.each([
  [null, 'Download links'],
  [{ title: 'Links from clipboard' }, 'Links from clipboard'],
  [{ title: 'example.org — 12 files' }, 'example.org — 12 files'],
])('title of %j', (batch, title) => expect(batchTitle(batch)).toBe(title));

describe('copies of a batch', () => {
  const sized = (url: string, size: number | null): BatchEntry => ({ url, fileName: url, size, mime: null, category: 'other', referer: null, text: null });
  const batchOf = (id: string, sizes: (number | null)[]) => ({ id, title: 'B', pageUrl: null, entries: sizes.map((s, n) => sized(`u${n}`, s)) });
  test.each([
    ['the first copy as it is', null, batchOf('b', [null, 5]), [null, 5]],
    ['a newer copy with more sizes', batchOf('b', [null, null]), batchOf('b', [7, null]), [7, null]],
    ['a late answer keeps the sizes known', batchOf('b', [7, 9]), batchOf('b', [null, 9]), [7, 9]],
    ['another batch is not mixed in', batchOf('a', [7, 9]), batchOf('b', [null, null]), [null, null]],
  ])('%s', (_why, held, next, sizes) => {
    expect(withKnownSizes(held, next).entries.map((e) => e.size)).toEqual(sizes);
  });
});
