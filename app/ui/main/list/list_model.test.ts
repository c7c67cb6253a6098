import { describe, expect, test } from 'vitest';
import type { DownloadItem, JobProgress } from '../../shell/records/generated';
import type { ListView, SortOrder } from '../../shell/stores/item_data';
import { filterByChip, listItems, nextSort, viewCounts, viewTitle, type ListState } from './list_model';

const item = (id: string, fields: Partial<DownloadItem> = {}): DownloadItem => ({
  id, kind: 'http', url: `https://host.example/${id}`, finalUrl: null, fileName: `${id}.bin`, saveDir: '/d', size: 100,
  downloaded: 0, status: 'idle', error: null, category: 'other', queueId: null, description: '', referer: null, addedAt: 0,
  lastTryAt: null, finishedAt: null, resumable: true, relayCompatible: null, connections: 1, speedLimit: 0, checksum: null,
  trashed: false, position: 0, mirrors: [], grabberProject: null, media: null, ...fields,
});

const live = (id: string, fields: Partial<JobProgress>): JobProgress =>
  ({ id, status: 'downloading', downloaded: 0, size: 100, speed: 0, etaSecs: null, connections: 1, detail: null, ...fields });

function state(items: DownloadItem[], more: Partial<ListState> = {}): ListState {
  return {
    items: Object.fromEntries(items.map((i) => [i.id, i])), progress: {}, view: { kind: 'all' }, search: '',
    sort: { key: 'added', direction: -1 }, categories: [], queues: [], grabberProjects: [], ...more,
  };
}

const ids = (s: ListState) => listItems(s).map((i) => i.id);

describe('sort', () => {
  const rows: [string, DownloadItem[], SortOrder, Record<string, JobProgress>, string[]][] = [
    ['progress: unknown size sorts as 0, completed without size as 1, live fraction first',
      [item('a', { size: null }), item('b', { size: null, status: 'completed' }), item('c', { size: 100, downloaded: 50 }),
        item('d', { size: null, status: 'downloading' })],
      { key: 'progress', direction: 1 }, { d: live('d', { fraction: 0.25, size: null }) }, ['a', 'd', 'c', 'b']],
    ['progress reads live downloaded before the stored one', [item('a', { downloaded: 90 }), item('b', { downloaded: 10, status: 'downloading' })],
      { key: 'progress', direction: -1 }, { b: live('b', { downloaded: 95 }) }, ['b', 'a']],
    ['size: unknown is -1', [item('a', { size: 5 }), item('b', { size: null }), item('c', { size: 0 })], { key: 'size', direction: 1 }, {}, ['b', 'c', 'a']],
    ['name: lower-cased', [item('a', { fileName: 'beta' }), item('b', { fileName: 'Alpha' }), item('c', { fileName: 'Gamma' })],
      { key: 'name', direction: 1 }, {}, ['b', 'a', 'c']],
    ['eta: unknown sorts last ascending', [item('a', { status: 'downloading' }), item('b', { status: 'downloading' })],
      { key: 'eta', direction: 1 }, { b: live('b', { etaSecs: 5 }) }, ['b', 'a']],
    ['speed: live or 0', [item('a'), item('b', { status: 'downloading' })], { key: 'speed', direction: -1 }, { b: live('b', { speed: 9 }) }, ['b', 'a']],
    ['equal values keep their order in both directions', [item('a'), item('b'), item('c')], { key: 'added', direction: -1 }, {}, ['a', 'b', 'c']],
    ['one batch (the same time) in its positions, whatever the store\'s order, newest first',
      [item('c', { addedAt: 5, position: 3 }), item('old', { addedAt: 1, position: 0 }), item('a', { addedAt: 5, position: 1 }), item('b', { addedAt: 5, position: 2 })],
      { key: 'added', direction: -1 }, {}, ['a', 'b', 'c', 'old']],
    ['one batch in its positions, oldest first', [item('c', { addedAt: 5, position: 3 }), item('a', { addedAt: 5, position: 1 }), item('b', { addedAt: 5, position: 2 })],
      { key: 'added', direction: 1 }, {}, ['a', 'b', 'c']],
    ['dir: lower-cased folder', [item('a', { saveDir: '/Z' }), item('b', { saveDir: '/a' })], { key: 'dir', direction: 1 }, {}, ['b', 'a']],
    ['lastTry: none is 0', [item('a', { lastTryAt: 5 }), item('b')], { key: 'lastTry', direction: 1 }, {}, ['b', 'a']],
  ];
  test.each(rows)('%s', (_why, items, sort, progress, order) => {
    expect(ids(state(items, { sort, progress }))).toEqual(order);
  });

  test('a queue view sorted by "Added" shows the queue order in both directions', () => {
    const items = [item('a', { queueId: 'q', position: 2, addedAt: 1 }), item('b', { queueId: 'q', position: 1, addedAt: 2 }),
      item('c', { queueId: 'q', position: 3, addedAt: 3 }), item('x', { position: 0 })];
    const view: ListView = { kind: 'queue', id: 'q' };
    const sort = nextSort({ key: 'added', direction: -1 }, 'added');
    expect(sort).toEqual({ key: 'added', direction: 1 });
    expect(ids(state(items, { view, sort }))).toEqual(['b', 'a', 'c']);
    expect(ids(state(items, { view, sort: nextSort(sort, 'added') }))).toEqual(['b', 'a', 'c']);
    expect(ids(state(items, { view: { kind: 'all' }, sort }))).toEqual(['x', 'a', 'b', 'c']);
  });

  test.each([
    [{ key: 'added', direction: -1 }, 'name', { key: 'name', direction: 1 }],
    [{ key: 'name', direction: 1 }, 'size', { key: 'size', direction: -1 }],
    [{ key: 'size', direction: -1 }, 'size', { key: 'size', direction: 1 }],
    [{ key: 'name', direction: 1 }, 'name', { key: 'name', direction: -1 }],
  ] as [SortOrder, string, SortOrder][])('clicking %j then %s gives %j', (sort, key, next) => {
    expect(nextSort(sort, key)).toEqual(next);
  });
});

describe('views and search', () => {
  const items = [
    item('done', { status: 'completed', category: 'video', fileName: 'Movie.MKV' }),
    item('run', { status: 'downloading', queueId: 'main', description: 'The Report draft' }),
    item('gone', { trashed: true, status: 'completed', category: 'video' }),
    item('grab', { grabberProject: 'p1', url: 'https://site.example/Path/x' }),
  ];
  test.each<[ListView, string, string[]]>([
    [{ kind: 'all' }, '', ['done', 'run', 'grab']],
    [{ kind: 'trash' }, '', ['gone']],
    [{ kind: 'category', id: 'video' }, '', ['done']],
    [{ kind: 'status', id: 'finished' }, '', ['done']],
    [{ kind: 'status', id: 'unfinished' }, '', ['run', 'grab']],
    [{ kind: 'queue', id: 'main' }, '', ['run']],
    [{ kind: 'grabber', id: 'p1' }, '', ['grab']],
    [{ kind: 'all' }, '  movie ', ['done']],
    [{ kind: 'all' }, 'REPORT', ['run']],
    [{ kind: 'all' }, '/path/', ['grab']],
    [{ kind: 'trash' }, 'movie', []],
  ])('%j searched for %j', (view, search, expected) => {
    expect(ids(state(items, { view, search, sort: { key: 'added', direction: 1 } }))).toEqual(expected);
  });

  test('a chip matches the live status when there is progress, else the stored one', () => {
    const s = state([item('a', { status: 'queued' }), item('b', { status: 'downloading' }), item('c', { status: 'failed' })],
      { progress: { a: live('a', { status: 'connecting' }) } });
    expect(filterByChip(listItems(s), s.progress, 'active')).toEqual(['a', 'b']);
    expect(filterByChip(listItems(s), s.progress, 'queued')).toEqual([]);
    expect(filterByChip(listItems(s), s.progress, 'failed')).toEqual(['c']);
  });

  test('the counts cover the view without search or chip; sizes only when known', () => {
    const s = state([item('a', { status: 'downloading', size: 10 }), item('b', { size: null, status: 'completed' }),
      item('c', { trashed: true, size: 99 })], { search: 'zzz' });
    expect(viewCounts(s)).toEqual({ count: 2, downloading: 1, totalSize: 10,
      chips: { all: 2, active: 1, queued: 0, completed: 1, failed: 0 } });
  });

  test('the chips follow live statuses, kept apart from the stored counts', () => {
    const s = state([item('a', { status: 'queued' }), item('b', { status: 'downloading' })],
      { progress: { a: live('a', { status: 'connecting' }) } });
    expect(viewCounts(s).chips).toEqual({ all: 2, active: 2, queued: 0, completed: 0, failed: 0 });
    expect(viewCounts({ ...s, progress: {} }).chips).toEqual({ all: 2, active: 1, queued: 1, completed: 0, failed: 0 });
    expect(viewCounts({ ...s, view: { kind: 'trash' } }).count).toBe(0);
  });

  test.each<[ListView, string]>([
    [{ kind: 'all' }, 'All downloads'], [{ kind: 'trash' }, 'Trash'], [{ kind: 'status', id: 'finished' }, 'Finished'],
    [{ kind: 'status', id: 'unfinished' }, 'Unfinished'], [{ kind: 'queue', id: 'q' }, 'Nightly'], [{ kind: 'queue', id: 'old' }, 'Queue'],
    [{ kind: 'category', id: 'gone' }, 'Category'], [{ kind: 'grabber', id: 'gone' }, 'Grabber project'],
  ])('the title of %j is %s', (view, title) => {
    const s = state([], { view, queues: [{ id: 'q', name: 'Nightly' } as ListState['queues'][number]] });
    expect(viewTitle(s)).toBe(title);
  });
});
