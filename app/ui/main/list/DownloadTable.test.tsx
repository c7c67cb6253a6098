// The table renders only the rows whose item or progress changed, and only the visible ones.
import { act, render } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, expect, test, vi } from 'vitest';
import type { DownloadItem, JobProgress } from '../../shell/records/generated';
import { SOFTWARE_REFRESH_MS } from '../../shell/graphics/software';
import { itemStore } from '../../shell/stores/item_store';

// Row renders are counted on the progress cell, which renders whenever its row's figures change
// (the cells that show the stored item alone do not).
const renders = new Map<string, number>();
const counted = (map: Map<string, number>, id: string) => map.set(id, (map.get(id) ?? 0) + 1);
vi.mock('./cells', async (load) => {
  const real = await load<typeof import('./cells')>();
  return {
    ...real,
    Cell: (props: Parameters<typeof real.Cell>[0]) => {
      if (props.column === 'progress') counted(renders, props.item.id);
      return real.Cell(props);
    },
  };
});

const { DownloadTable, OVERSCAN } = await import('./DownloadTable');

// jsdom lays nothing out: the grid reports a height of 30 rows.
const VISIBLE_ROWS = 30;
beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, 'clientHeight', { configurable: true, get: () => VISIBLE_ROWS * 44 });
  Object.defineProperty(HTMLElement.prototype, 'clientWidth', { configurable: true, get: () => 1200 });
});
afterEach(() => vi.unstubAllGlobals());
afterAll(() => {
  Reflect.deleteProperty(HTMLElement.prototype, 'clientHeight');
  Reflect.deleteProperty(HTMLElement.prototype, 'clientWidth');
});

const item = (n: number): DownloadItem => ({
  id: `i${n}`, kind: 'http', url: `https://x.example/${n}`, finalUrl: null, fileName: `file-${n}.bin`, saveDir: '/d', size: 1000,
  downloaded: 0, status: 'downloading', error: null, category: 'other', queueId: null, description: '', referer: null,
  addedAt: 10_000 - n, lastTryAt: null, finishedAt: null, resumable: true, relayCompatible: null, connections: 1, speedLimit: 0,
  checksum: null, trashed: false, position: n, mirrors: [], grabberProject: null, media: null,
});
const progress = (n: number, downloaded: number): JobProgress =>
  ({ id: `i${n}`, status: 'downloading', downloaded, size: 1000, speed: 10, etaSecs: 5, connections: 1, detail: null });

test('a progress event that changes 3 of 40 rendered rows renders those 3; rows out of the window never render', () => {
  const count = 120;
  const all = Array.from({ length: count }, (_, n) => n);
  act(() => {
    itemStore.setState({
      ready: true, items: Object.fromEntries(all.map((n) => [`i${n}`, item(n)])),
      progress: Object.fromEntries(all.map((n) => [`i${n}`, progress(n, 100)])),
      settings: null, view: { kind: 'all' }, sort: { key: 'added', direction: -1 }, search: '', selection: [],
    });
  });
  const view = render(<DownloadTable />);
  const rendered = view.container.querySelectorAll('[data-row-id]');
  expect(rendered.length).toBe(VISIBLE_ROWS + OVERSCAN);
  expect([...renders.keys()].every((id) => Number(id.slice(1)) < VISIBLE_ROWS + OVERSCAN)).toBe(true);

  renders.clear();
  const changed = new Set([2, 17, 33]);
  act(() => {
    itemStore.getState().handleCoreEvent({
      type: 'progress',
      payload: all.map((n) => progress(n, changed.has(n) || n >= 80 ? 500 : 100)),
    });
  });
  expect(Object.fromEntries(renders)).toEqual({ i2: 1, i17: 1, i33: 1 });
  view.unmount();
}, 30_000);

test('the first frame holds the visible rows alone; the 10 beyond join once the grid has been laid out', () => {
  const observers: (() => void)[] = [];
  vi.stubGlobal('ResizeObserver', class {
    constructor(private readonly report: () => void) {}
    observe() {
      observers.push(() => this.report());
    }
    unobserve() {}
    disconnect() {}
  });
  const all = Array.from({ length: 120 }, (_, n) => n);
  act(() => {
    itemStore.setState({
      ready: true, items: Object.fromEntries(all.map((n) => [`i${n}`, item(n)])), progress: {},
      settings: null, view: { kind: 'all' }, sort: { key: 'added', direction: -1 }, search: '', selection: [],
    });
  });
  const view = render(<DownloadTable />);
  const rows = () => view.container.querySelectorAll('[data-row-id]').length;
  expect(rows()).toBe(VISIBLE_ROWS);
  act(() => observers.forEach((report) => report()));
  expect(rows()).toBe(VISIBLE_ROWS + OVERSCAN);
  view.unmount();
});

test('a row turning completed from another status is highlighted for 1400 ms; new rows are marked', () => {
  vi.useFakeTimers();
  act(() => {
    itemStore.setState({ items: { i1: item(1), i2: item(2) }, progress: {}, settings: null, view: { kind: 'all' }, search: '' });
  });
  const view = render(<DownloadTable />);
  const row = (id: string) => view.container.querySelector(`[data-row-id="${id}"]`)!;
  act(() => itemStore.getState().handleCoreEvent({ type: 'itemUpdated', payload: { ...item(1), status: 'completed' } }));
  expect(row('i1').classList).toContain('row--just-completed');
  expect(row('i2').classList).not.toContain('row--just-completed');
  act(() => vi.advanceTimersByTime(1399));
  expect(row('i1').classList).toContain('row--just-completed');
  act(() => vi.advanceTimersByTime(1));
  expect(row('i1').classList).not.toContain('row--just-completed');

  act(() => itemStore.getState().handleCoreEvent({ type: 'itemsAdded', payload: [{ ...item(0), id: 'late' }] }));
  expect(row('late').classList).toContain('row--new');
  expect(row('i2').classList).not.toContain('row--new');
  view.unmount();
  vi.useRealTimers();
});

test('a bar glides over a step of one percent or more and moves at once over a smaller one', () => {
  act(() => {
    itemStore.setState({ items: { i1: item(1) }, progress: { i1: progress(1, 100) }, settings: null, view: { kind: 'all' }, search: '' });
  });
  const view = render(<DownloadTable />);
  const fill = () => view.container.querySelector('[data-row-id="i1"] .bar__fill')!;
  // Sizes of 1000 bytes: a byte is 0.1 % of the bar.
  for (const [downloaded, glides] of [[104, false], [110, false], [120, true], [121, false], [500, true]] as const) {
    act(() => itemStore.getState().handleCoreEvent({ type: 'progress', payload: [progress(1, downloaded)] }));
    expect([downloaded, fill().classList.contains('bar__fill--glide')]).toEqual([downloaded, glides]);
    expect(parseFloat((fill() as HTMLElement).style.transform.slice('scaleX('.length))).toBeCloseTo(downloaded / 1000, 9);
  }
  view.unmount();
});

test('in a window drawn in software no bar glides, however large its step', () => {
  document.documentElement.classList.add('gfx-software');
  // Such a window takes one progress event a second.
  vi.useFakeTimers();
  try {
    act(() => {
      itemStore.setState({ items: { i1: item(1) }, progress: { i1: progress(1, 100) }, settings: null, view: { kind: 'all' }, search: '' });
    });
    const view = render(<DownloadTable />);
    const fill = () => view.container.querySelector('[data-row-id="i1"] .bar__fill')! as HTMLElement;
    for (const downloaded of [120, 500, 990]) {
      act(() => {
        itemStore.getState().handleCoreEvent({ type: 'progress', payload: [progress(1, downloaded)] });
        vi.advanceTimersByTime(SOFTWARE_REFRESH_MS);
      });
      expect([downloaded, fill().classList.contains('bar__fill--glide')]).toEqual([downloaded, false]);
      expect(parseFloat(fill().style.transform.slice('scaleX('.length))).toBeCloseTo(downloaded / 1000, 9);
    }
    view.unmount();
  } finally {
    vi.useRealTimers();
    document.documentElement.classList.remove('gfx-software');
  }
});
