import { describe, expect, test } from 'vitest';
import { BARS_DRAWN, chartBars, RING_SIZE, SampleRing } from './activity_chart';

describe('SampleRing', () => {
  test('gives the newest samples oldest first, padded with zeros on the left', () => {
    const ring = new SampleRing();
    [5, 6, 7].forEach((v) => ring.push(v));
    expect(ring.newest(5)).toEqual([0, 0, 5, 6, 7]);
  });

  test('keeps only the last 60', () => {
    const ring = new SampleRing();
    for (let i = 1; i <= 100; i += 1) ring.push(i);
    expect(ring.newest(RING_SIZE + 2)).toEqual([0, 0, ...Array.from({ length: RING_SIZE }, (_, i) => 41 + i)]);
    expect(ring.newest(BARS_DRAWN).at(0)).toBe(69);
  });
});

describe('chartBars', () => {
  test.each([
    { index: 31, value: 200, height: 100, opacity: 0.35 + (31 / 32) * 0.65 },
    { index: 30, value: 100, height: 50, opacity: 0.35 + (30 / 32) * 0.65 },
    { index: 29, value: 3, height: 6, opacity: 0.35 + (29 / 32) * 0.65 },
    { index: 0, value: 0, height: 6, opacity: 0.18 },
  ])('bar $index of value $value: $height %, opacity $opacity', ({ index, value, height, opacity }) => {
    const samples = new Array<number>(32).fill(0);
    samples[31] = 200;
    samples[index] = value;
    const bar = chartBars(samples)[index];
    expect(bar?.height).toBe(height);
    expect(bar?.opacity).toBeCloseTo(opacity, 10);
  });

  test('all zero: the maximum is 1, every bar at its 6 % floor', () => {
    expect(chartBars([0, 0]).map((b) => b.height)).toEqual([6, 6]);
    expect(chartBars([0, 0.5]).map((b) => b.height)).toEqual([6, 50]);
  });
});
