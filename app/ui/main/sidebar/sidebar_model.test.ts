import { describe, expect, test } from 'vitest';
import type { CoreEvent, DownloadItem, GrabberProject, Queue } from '../../shell/records/generated';
import { coreEventStep } from '../../shell/stores/core_events';
import { emptyItemData, type ItemData } from '../../shell/stores/item_data';
import { countsOf, projectFileCount, queueBadge, sameView, sidebarCounts } from './sidebar_model';

const item = (id: string, status: DownloadItem['status'], more: Partial<DownloadItem> = {}): DownloadItem =>
  ({ id, status, category: 'other', queueId: null, trashed: false, fileName: `${id}.bin`, downloaded: 0, size: 10, ...more }) as DownloadItem;

const apply = (state: ItemData, event: CoreEvent): ItemData => ({ ...state, ...coreEventStep(state, event).change });

describe('sidebar counts', () => {
  const start = apply(emptyItemData(), {
    type: 'itemsAdded',
    payload: [
      item('a', 'downloading', { category: 'video', queueId: 'main' }),
      item('b', 'queued', { category: 'video', queueId: 'main' }),
      item('c', 'completed', { category: 'music' }),
      item('d', 'failed', { queueId: 'night' }),
      item('e', 'paused'),
      item('f', 'completed', { trashed: true, category: 'video', queueId: 'main' }),
    ],
  });

  test.each<[string, (s: ItemData) => ItemData, Partial<ReturnType<typeof sidebarCounts>>]>([
    ['after itemsAdded', (s) => s,
      { trash: 1, all: 5, finished: 1, unfinished: 4, active: 2, queued: 1, failed: 1,
        byCategory: { video: 2, music: 1, other: 2 }, byQueue: { main: 2, night: 1 } }],
    ['after itemUpdated (finished, then trashed)', (s) => apply(apply(s,
      { type: 'itemUpdated', payload: item('a', 'completed', { category: 'video', queueId: 'main' }) }),
      { type: 'itemUpdated', payload: item('d', 'failed', { queueId: 'night', trashed: true }) }),
      { trash: 2, all: 4, finished: 2, unfinished: 2, active: 1, queued: 1, failed: 0,
        byCategory: { video: 2, music: 1, other: 1 }, byQueue: { main: 2 } }],
    ['after itemsRemoved', (s) => apply(s, { type: 'itemsRemoved', payload: ['f', 'b'] }),
      { trash: 0, all: 4, finished: 1, unfinished: 3, active: 1, queued: 0, failed: 1,
        byCategory: { video: 1, music: 1, other: 2 }, byQueue: { main: 1, night: 1 } }],
  ])('%s', (_name, step, expected) => {
    expect(sidebarCounts(step(start).items)).toEqual(expected);
  });

  test('counted again only for another item map', () => {
    const first = countsOf(start.items);
    expect(countsOf(start.items)).toBe(first);
    expect(countsOf({ ...start.items })).not.toBe(first);
  });
});

describe('queue badge', () => {
  const queue = (running: boolean, enabled: boolean, startTime: string | null) =>
    ({ running, schedule: { enabled, startTime } }) as Pick<Queue, 'running' | 'schedule'>;
  test.each([
    ['running, schedule on', queue(true, true, '01:00'), { kind: 'running', count: 3 }],
    ['running, schedule off', queue(true, false, null), { kind: 'running', count: 3 }],
    ['schedule on with a start time', queue(false, true, '01:00'), { kind: 'scheduled', time: '01:00' }],
    ['schedule on without a start time', queue(false, true, null), { kind: 'count', count: 3 }],
    ['schedule off', queue(false, false, '01:00'), { kind: 'count', count: 3 }],
  ])('%s', (_name, q, expected) => expect(queueBadge(q, 3)).toEqual(expected));
});

describe('same view', () => {
  test.each([
    [{ kind: 'all' }, { kind: 'all' }, true],
    [{ kind: 'all' }, { kind: 'all', id: '' }, true],
    [{ kind: 'category', id: 'video' }, { kind: 'category', id: 'video' }, true],
    [{ kind: 'category', id: 'video' }, { kind: 'queue', id: 'video' }, false],
    [{ kind: 'status', id: 'finished' }, { kind: 'status', id: 'unfinished' }, false],
    [{ kind: 'trash' }, { kind: 'trash', id: 'x' }, false],
  ])('%j and %j: %s', (a, b, same) => expect(sameView(a, b)).toBe(same));
});

describe('grabber project count', () => {
  const file = (n: number) => ({ url: `http://x/${n}.jpg`, fileName: `${n}.jpg`, size: null, mime: null, referer: '', depth: 1 });
  test.each([
    ['three found files', { files: [file(1), file(2), file(3)], pages: 2, running: false }, 3],
    ['results without files yet', { pages: 0, running: true }, 0],
    ['no results', null, 0],
    ['files that are not a list', { files: 'none' }, 0],
  ])('%s', (_name, results, count) => {
    expect(projectFileCount({ id: 'p', name: 'p', config: {}, results, createdAt: 0, updatedAt: 0 } as GrabberProject)).toBe(count);
  });
});
