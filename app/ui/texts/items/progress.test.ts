import { describe, expect, test } from 'vitest';
import { itemProgress, sizeText } from './progress';

const MB = 1024 * 1024;

describe('itemProgress and sizeText', () => {
  test.each([
    {
      why: 'the fraction comes first',
      item: { status: 'downloading', downloaded: 0, size: 100 * MB },
      progress: { status: 'downloading', downloaded: 10 * MB, size: 100 * MB, fraction: 0.5 },
      pct: 50, total: null, text: '10.0 MB',
    },
    {
      why: 'a fraction above 1 is clamped',
      item: { status: 'downloading', downloaded: 0, size: null },
      progress: { status: 'downloading', downloaded: 0, size: null, fraction: 1.2 },
      pct: 100, total: null, text: '',
    },
    {
      why: 'live bytes against the live size',
      item: { status: 'downloading', downloaded: 0, size: 4 * MB },
      progress: { status: 'downloading', downloaded: 1 * MB, size: 2 * MB },
      pct: 50, total: 2 * MB, text: '1.0 MB / 2.0 MB',
    },
    {
      why: "the item's size when the progress has none",
      item: { status: 'downloading', downloaded: 0, size: 4 * MB },
      progress: { status: 'downloading', downloaded: 1 * MB, size: null },
      pct: 25, total: 4 * MB, text: '1.0 MB / 4.0 MB',
    },
    {
      why: 'a completed item is 100 % and shows its size',
      item: { status: 'completed', downloaded: 3 * MB, size: 3 * MB },
      progress: null,
      pct: 100, total: 3 * MB, text: '3.0 MB',
    },
    {
      why: 'a completed item without a size shows its bytes',
      item: { status: 'completed', downloaded: 3 * MB, size: null },
      progress: null,
      pct: 100, total: null, text: '3.0 MB',
    },
    {
      why: 'a completed item ignores a stale fraction',
      item: { status: 'downloading', downloaded: 3 * MB, size: 3 * MB },
      progress: { status: 'completed', downloaded: 3 * MB, size: 3 * MB, fraction: 0.2 },
      pct: 100, total: 3 * MB, text: '3.0 MB',
    },
    {
      why: 'only bytes done give their size',
      item: { status: 'paused', downloaded: 5 * MB, size: null },
      progress: null,
      pct: null, total: null, text: '5.0 MB',
    },
    {
      why: 'nothing known gives nothing',
      item: { status: 'queued', downloaded: 0, size: null },
      progress: null,
      pct: null, total: null, text: '',
    },
    {
      why: 'a size of 0 gives no percentage',
      item: { status: 'queued', downloaded: 0, size: 0 },
      progress: null,
      pct: null, total: 0, text: '0 B / 0 B',
    },
    {
      why: 'more bytes than the size stop at 100',
      item: { status: 'downloading', downloaded: 6, size: 5 },
      progress: null,
      pct: 100, total: 5, text: '6 B / 5 B',
    },
  ])('$why', ({ item, progress, pct, total, text }) => {
    const p = itemProgress(item, progress);
    expect(p.pct).toBe(pct);
    expect(p.total).toBe(total);
    expect(sizeText(p)).toBe(text);
  });
});
