import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DownloadItem, DownloadStatus, JobProgress } from '../../shell/records/generated';
import { cardLook, savedFolder, shownCards } from './pulse_cards';
import { createPulseStore, type PulseSource } from './pulse_store';
import { createPulseWindowing, type PulseWindowOps } from './pulse_window';

const item = (id: string, status: DownloadStatus, extra: Partial<DownloadItem> = {}): DownloadItem => ({
  id, kind: 'http', url: `https://example.org/${id}`, finalUrl: null, fileName: `${id}.bin`, saveDir: '/home/u/Downloads',
  size: 100, downloaded: 10, status, error: null, category: 'other', queueId: 'main', description: '', referer: null,
  addedAt: 0, lastTryAt: null, finishedAt: null, resumable: true, relayCompatible: null, connections: 4, speedLimit: 0,
  checksum: null, trashed: false, position: 1, mirrors: [], grabberProject: null, media: null, ...extra,
});

function harness() {
  const source: PulseSource = { items: {}, progress: {} };
  const pulse = createPulseStore(() => source);
  const set = (...items: DownloadItem[]) => {
    const next = { ...source.items };
    for (const it of items) next[it.id] = it;
    source.items = next;
    pulse.sync();
  };
  const ids = () => pulse.store.getState().cards.map((c) => c.id);
  const shown = () => shownCards(pulse.store.getState().cards);
  return { source, pulse, set, ids, shown };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_000_000);
  localStorage.clear();
});
afterEach(() => vi.useRealTimers());

describe('pulse cards', () => {
  it('a fourth active download replaces the oldest card on screen, which returns when a newer one ends', () => {
    const h = harness();
    for (const id of ['a', 'b', 'c']) {
      h.set(item(id, 'downloading'));
      vi.advanceTimersByTime(10);
    }
    h.set(item('d', 'downloading'));
    expect(h.shown().active.map((c) => c.id)).toEqual(['b', 'c', 'd']);
    h.set(item('c', 'completed'));
    expect(h.shown().active.map((c) => c.id)).toEqual(['a', 'b', 'd']);
    expect(h.shown().finished.map((c) => c.id)).toEqual(['c']);
  });

  it.each([
    ['completed', 5000],
    ['failed', 10000],
  ] as const)('a %s card stays %i ms, and 3 s of hovering in the middle adds 3 s', (status, stay) => {
    const h = harness();
    h.set(item('a', 'downloading'));
    h.set(item('a', status));
    vi.advanceTimersByTime(stay - 1000 + 16);
    expect(h.ids()).toEqual(['a']);
    vi.advanceTimersByTime(1000);
    expect(h.ids()).toEqual([]);

    h.set(item('b', 'downloading'));
    h.set(item('b', status));
    vi.advanceTimersByTime(2000);
    h.pulse.setHovering(true);
    vi.advanceTimersByTime(3000);
    h.pulse.setHovering(false);
    vi.advanceTimersByTime(stay - 2000 - 100);
    expect(h.ids()).toEqual(['b']);
    vi.advanceTimersByTime(200);
    expect(h.ids()).toEqual([]);
  });

  it('torrent downloads never get a card', () => {
    const h = harness();
    h.set(item('t', 'downloading', { kind: 'torrent' }));
    expect(h.ids()).toEqual([]);
  });

  it('a dismissed running download gets no card until it stops being active, then one again', () => {
    const h = harness();
    h.set(item('a', 'downloading'));
    h.pulse.dismiss('a');
    h.set(item('a', 'downloading', { downloaded: 50 }));
    expect(h.ids()).toEqual([]);
    h.set(item('a', 'paused'));
    h.set(item('a', 'downloading'));
    expect(h.ids()).toEqual(['a']);
  });

  it('an unchanged reconciliation keeps the same list', () => {
    const h = harness();
    h.set(item('a', 'downloading'));
    const before = h.pulse.store.getState().cards;
    h.set(item('a', 'downloading', { downloaded: 60 }));
    expect(h.pulse.store.getState().cards).toBe(before);
  });

  it('a paused or queued download keeps its card as it was; a trashed one loses it', () => {
    const h = harness();
    h.set(item('a', 'downloading'));
    h.set(item('a', 'paused'));
    expect(h.pulse.store.getState().cards).toEqual([{ id: 'a', since: 1_000_000, phase: 'active' }]);
    h.set(item('a', 'paused', { trashed: true }));
    expect(h.ids()).toEqual([]);
  });

  it("the progress entry's status counts before the item's", () => {
    const h = harness();
    h.source.progress = { a: { id: 'a', status: 'downloading', downloaded: 1, size: 10, speed: 5, etaSecs: 2, connections: 1, detail: null } as JobProgress };
    h.set(item('a', 'queued'));
    expect(h.ids()).toEqual(['a']);
  });

  it.each([
    ['processing', 10, 'final'],
    ['downloading', 99.95, 'final'],
    ['downloading', 99.9, 'run'],
    ['completed', 100, 'done'],
    ['failed', 3, 'failed'],
  ] as const)('status %s at %s %% looks %s', (status, pct, look) => {
    expect(cardLook(status, pct)).toBe(look);
  });

  it.each([
    ['/home/u/Downloads/Video', 'Downloads/Video'],
    ['/home/u/Downloads/', 'u/Downloads'],
    ['C:\\Users\\u\\Downloads', 'u\\Downloads'],
    ['/data', 'data'],
  ])('saved folder of %s is %s', (dir, shown) => {
    expect(savedFolder(dir)).toBe(shown);
  });

  it('compact mode survives a new store and a failing storage read counts as not compact', () => {
    const h = harness();
    h.pulse.setCompact(true);
    expect(harness().pulse.store.getState().compact).toBe(true);
    const spy = vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    expect(harness().pulse.store.getState().compact).toBe(false);
    spy.mockRestore();
  });
});

describe('pulse window', () => {
  const ops = (active: () => boolean) => {
    const calls: string[] = [];
    const o: PulseWindowOps = {
      show: async () => void calls.push('show'),
      hide: async () => void calls.push('hide'),
      close: async () => void calls.push('close'),
      outerSize: async () => ({ width: 440, height: 100 }),
      scaleFactor: async () => 1,
      place: async (h, w) => void calls.push(`place ${h}x${w}`),
      anyActive: active,
      nextFrame: (run) => {
        const t = setTimeout(run, 0);
        return () => clearTimeout(t);
      },
    };
    return { calls, o };
  };

  it('is sized only when off by 2 px or more, shown once, hidden at once and closed after 90 s', async () => {
    let active = false;
    const { calls, o } = ops(() => active);
    const w = createPulseWindowing(o);
    w.update(() => ({ width: 440, height: 101 }));
    await vi.advanceTimersByTimeAsync(1);
    w.update(() => ({ width: 440, height: 180 }));
    await vi.advanceTimersByTimeAsync(1);
    expect(calls).toEqual(['show', 'place 180x440']);
    w.update(null);
    expect(calls.at(-1)).toBe('hide');
    await vi.advanceTimersByTimeAsync(89_999);
    expect(calls).not.toContain('close');
    await vi.advanceTimersByTimeAsync(1);
    expect(calls.at(-1)).toBe('close');
  });

  it('does not close when a download became active meanwhile', async () => {
    const { calls, o } = ops(() => true);
    const w = createPulseWindowing(o);
    w.update(null);
    await vi.advanceTimersByTimeAsync(90_000);
    expect(calls).not.toContain('close');
  });
});
