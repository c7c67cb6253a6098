import { describe, expect, test } from 'vitest';
import { chunk, download, MB, runningSnapshot } from './fixtures/relay_fixtures';
import { relayItemSplitOf } from './relay_item_split';
import { normaliseSnapshot } from './relay_snapshot';

const busyA = download('A', [chunk('downloading'), chunk('assigned'), chunk('downloading'), chunk('committed')], { speeds: { pc: 1 * MB } });
const busyB = download('B', [chunk('assigned'), chunk('transferring')], { speeds: { pc: 2 * MB } });

describe('relayItemSplitOf', () => {
  test.each([
    { item: 'A', phone: 3 * MB, pc: 1 * MB, combined: 4 * MB },
    { item: 'B', phone: 1 * MB, pc: 2 * MB, combined: 3 * MB },
  ])('splits 4 MB/s of phone speed by busy chunks: $item gets $phone', ({ item, phone, pc, combined }) => {
    const snap = normaliseSnapshot(runningSnapshot([busyA, busyB], 4 * MB));
    expect(relayItemSplitOf(snap, 1000, 1500, item)).toEqual({ pc, phone, combined });
  });

  test('two live downloads of one item add up', () => {
    const second = download('A', [chunk('downloading')], { id: 'second', speeds: { pc: 1 * MB } });
    const snap = normaliseSnapshot(runningSnapshot([busyA, busyB, second], 5 * MB));
    expect(relayItemSplitOf(snap, 0, 0, 'A')).toEqual({ pc: 2 * MB, phone: 4 * MB, combined: 6 * MB });
  });

  test.each([
    { why: 'no busy chunks at all gives the phone 0', downloads: [download('A', [chunk('transferring')], { speeds: { pc: 7 } })], mobile: 4 * MB, expected: { pc: 7, phone: 0, combined: 7 } },
    { why: 'no phone speed gives none', downloads: [busyA], mobile: null, expected: { pc: 1 * MB, phone: null, combined: 1 * MB } },
    { why: 'a missing PC speed counts 0', downloads: [download('A', [chunk('downloading')])], mobile: 2, expected: { pc: 0, phone: 2, combined: 2 } },
  ])('$why', ({ downloads, mobile, expected }) => {
    expect(relayItemSplitOf(normaliseSnapshot(runningSnapshot(downloads, mobile)), 0, 0, 'A')).toEqual(expected);
  });

  test.each([
    { why: 'a snapshot 3000 ms old', receivedAt: 0, now: 3000, item: 'A' },
    { why: 'an item without a live relay download', receivedAt: 0, now: 0, item: 'C' },
  ])('none for $why', ({ receivedAt, now, item }) => {
    const snap = normaliseSnapshot(runningSnapshot([busyA, busyB]));
    expect(relayItemSplitOf(snap, receivedAt, now, item)).toBeNull();
  });
});
