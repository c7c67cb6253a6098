import { describe, expect, test } from 'vitest';
import type { ConnectionRow } from '../../shell/records/generated';
import { mapLength, pieceRuns, pieceValue, segmentMap } from './file_map';

const row = (start: number, pos: number, end: number, state: ConnectionRow['state'] = 'active'): ConnectionRow =>
  ({ start, pos, end, speed: 0, state });

describe('the segment map', () => {
  // A 1000-byte file in four segments: one done, one half way, one past its end, one not begun.
  const segments = [row(0, 250, 250, 'done'), row(250, 375, 500), row(500, 900, 750), row(750, 750, 1000, 'idle')];

  test.each([
    [0, { left: 0, width: 0.25, fill: 1, colour: '--spectrum-1', active: false }],
    [1, { left: 0.25, width: 0.25, fill: 0.5, colour: '--spectrum-2', active: true }],
    [2, { left: 0.5, width: 0.25, fill: 1, colour: '--spectrum-3', active: false }],
    [3, { left: 0.75, width: 0.25, fill: 0, colour: '--spectrum-4', active: false }],
  ])('segment %i is drawn at its share', (index, drawn) => {
    expect(segmentMap(segments, 1000)[index]).toEqual(drawn);
  });

  test('colours repeat after eight; an empty segment fills nothing', () => {
    const many = Array.from({ length: 10 }, (_, i) => row(i, i, i));
    expect(segmentMap(many, 10).map((s) => s.colour).slice(7)).toEqual(['--spectrum-8', '--spectrum-1', '--spectrum-2']);
    expect(segmentMap(many, 10)[0]!.fill).toBe(0);
  });

  test('no length or no segments draw nothing', () => {
    expect(segmentMap(segments, 0)).toEqual([]);
    expect(segmentMap([], 1000)).toEqual([]);
  });

  test.each([
    ['http', 1000, [row(0, 0, 500)], 1000],
    ['http', null, [row(0, 0, 500)], 0],
    ['hls', 1000, [row(0, 1, 1), row(1, 1, 2), row(2, 2, 3)], 3],
    ['dash', null, [row(0, 4, 40)], 40],
  ] as const)('a %s item of size %s spans %#', (kind, size, rows, length) => {
    expect(mapLength(kind, size, rows)).toBe(length);
  });
});

describe('the piece map', () => {
  test.each([
    [1.2, 1], [1, 1], [0.99, 1], [0.6, 0.5], [0.5, 0.5], [0.3, 0.25], [0.1, 0.25], [0.01, 0.25], [0, 0], [-0.1, 0], [Number.NaN, 0],
  ])('a piece at %f shows %f', (fraction, shown) => {
    expect(pieceValue(fraction)).toBe(shown);
  });

  test('neighbours of the same display value are one run', () => {
    expect(pieceRuns([1, 1.2, 0.6, 0.55, 0, -0.1, 0.1, 0.2, 1])).toEqual([
      { start: 0, count: 2, value: 1 },
      { start: 2, count: 2, value: 0.5 },
      { start: 4, count: 2, value: 0 },
      { start: 6, count: 2, value: 0.25 },
      { start: 8, count: 1, value: 1 },
    ]);
    expect(pieceRuns([])).toEqual([]);
  });
});
