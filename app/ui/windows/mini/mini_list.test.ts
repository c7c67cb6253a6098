import { describe, expect, it } from 'vitest';
import type { DownloadItem, JobProgress } from '../../shell/records/generated';
import { inProgressIds, keptBottomTop, totalSpeed } from './mini_list';

const item = (id: string, status: DownloadItem['status'], position: number, trashed = false) =>
  ({ id, status, position, trashed }) as DownloadItem;
const entry = (id: string, status: JobProgress['status'], speed: number) => ({ id, status, speed }) as JobProgress;

describe('mini list', () => {
  it('counts active and queued downloads by position, by the live status first, never trashed ones', () => {
    const items = {
      a: item('a', 'downloading', 3), b: item('b', 'queued', 1), c: item('c', 'paused', 2), d: item('d', 'idle', 4),
      e: item('e', 'downloading', 0, true), f: item('f', 'completed', 5),
    };
    expect(inProgressIds(items, { d: entry('d', 'connecting', 0) })).toEqual(['b', 'a', 'd']);
  });

  it('sums every live speed, a missing one as 0', () => {
    expect(totalSpeed({})).toBe(0);
    expect(totalSpeed({ a: entry('a', 'downloading', 10), b: { id: 'b', status: 'downloading' } as JobProgress })).toBe(10);
  });

  it('keeps the bottom edge when the height changes', () => {
    expect(keptBottomTop(700, 100, 180)).toBe(620);
    expect(keptBottomTop(620, 180, 100)).toBe(700);
  });
});
