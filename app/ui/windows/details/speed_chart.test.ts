import { describe, expect, test } from 'vitest';
import { chartScale, chartShape } from './speed_chart';

const KIB = 1024;
const MIB = 1024 * KIB;
const GIB = 1024 * MIB;

describe('the chart scale', () => {
  test.each([
    ['nothing', [], 256 * KIB],
    ['zeros', [0, 0], 256 * KIB],
    ['200 KiB/s', [10, 200 * KIB], 256 * KIB],
    ['250 KiB/s, within 5 % of the step', [250 * KIB], 512 * KIB],
    ['1.5 MiB/s', [MIB, 1.5 * MIB], 2 * MIB],
    ['4.8 MiB/s', [4.8 * MIB], 10 * MIB],
    ['950 MiB/s', [950 * MIB], 1000 * MIB],
    ['2 GiB/s', [2 * GIB], 2 * GIB * 1.2],
  ])('%s gives its step', (_, samples, scale) => {
    expect(chartScale(samples)).toBe(scale);
  });
});

// The numbers of a path, as [x, y] pairs.
const points = (path: string) => {
  const numbers = path.match(/-?\d+(\.\d+)?/g)!.map(Number);
  return Array.from({ length: numbers.length / 2 }, (_, i) => [numbers[2 * i]!, numbers[2 * i + 1]!]);
};

describe('the curve', () => {
  test.each([[[]], [[5 * MIB]]])('fewer than two samples (%j) draw a flat line at zero', (samples) => {
    const shape = chartShape(samples);
    expect(shape.line).toBe('M0 97 L300 97');
    expect(shape.last).toEqual({ x: 300, y: 97 });
  });

  test('passes through every sample from edge to edge and stays 3 units inside the area', () => {
    const samples = [0, 4.75 * MIB, 0, 4.75 * MIB, 4.75 * MIB, 0]; // scale 5 MiB
    const shape = chartShape(samples);
    const all = points(shape.line);
    expect(all[0]).toEqual([0, 97]);
    expect(all.at(-1)).toEqual([300, 97]);
    // every third point of a cubic segment is a sample
    expect(all.filter((_, i) => i % 3 === 0).map(([, y]) => y)).toEqual([97, 7.7, 97, 7.7, 7.7, 97]);
    for (const [x, y] of all) {
      expect(x).toBeGreaterThanOrEqual(0);
      expect(x).toBeLessThanOrEqual(300);
      expect(y).toBeGreaterThanOrEqual(3);
      expect(y).toBeLessThanOrEqual(97);
    }
  });

  test('control points lie one sixth of the neighbouring differences away', () => {
    const shape = chartShape([0, MIB, 2 * MIB]);
    // scale 4 MiB: samples at y 97, 73.5, 50 over x 0, 150, 300; the first point is its own
    // left neighbour, the last its own right one
    const [, c1, c2, , c3, c4] = points(shape.line);
    expect(c1).toEqual([25, 93.08]);
    expect(c2).toEqual([100, 81.33]);
    expect(c3).toEqual([200, 65.67]);
    expect(c4).toEqual([275, 53.92]);
  });

  test('grid lines sit at a quarter, half, three quarters and the whole scale with whole-number speed labels', () => {
    const shape = chartShape([MIB, 1.5 * MIB]);
    expect(shape.grid).toEqual([
      { y: 73.5, label: '512 KB/s' }, { y: 50, label: '1 MB/s' }, { y: 26.5, label: '2 MB/s' }, { y: 3, label: '2 MB/s' },
    ]);
  });
});
