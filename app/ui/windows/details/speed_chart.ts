// The speed chart's geometry: samples (bytes per second) as a smooth curve over a 300 × 100
// drawing area, under a scale picked from fixed steps.

import { formatSpeed } from '../../texts';

export const CHART_WIDTH = 300;
export const CHART_HEIGHT = 100;
// The curve keeps this far from the top and the bottom.
const MARGIN = 3;

const KIB = 1024;
const MIB = 1024 * 1024;
export const SCALE_STEPS: readonly number[] = [
  256 * KIB, 512 * KIB, ...[1, 2, 4, 5, 10, 20, 25, 40, 50, 80, 100, 200, 400, 1000].map((m) => m * MIB),
];

// The first step at least 1.05 times the largest sample (at least 1), else 1.2 times the sample.
export function chartScale(samples: readonly number[]): number {
  const largest = Math.max(1, ...samples.filter(Number.isFinite));
  return SCALE_STEPS.find((step) => step >= largest * 1.05) ?? largest * 1.2;
}

type Point = { x: number; y: number };

export interface ChartShape {
  scale: number;
  // Lines at 25, 50, 75 and 100 % of the scale, with their labels (speeds without decimals).
  grid: { y: number; label: string }[];
  // The curve (an SVG path) and the shaded area below it.
  line: string;
  area: string;
  // The last sample's point, where the dot goes.
  last: Point;
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));
const heightOf = (value: number, scale: number) =>
  clamp(MARGIN + (1 - value / scale) * (CHART_HEIGHT - 2 * MARGIN), MARGIN, CHART_HEIGHT - MARGIN);
const round = (n: number) => Math.round(n * 100) / 100;
const at = (p: Point) => `${round(p.x)} ${round(p.y)}`;

export function chartShape(samples: readonly number[]): ChartShape {
  const scale = chartScale(samples);
  const grid = [0.25, 0.5, 0.75, 1].map((share) => ({ y: round(heightOf(scale * share, scale)), label: formatSpeed(scale * share, 0) }));
  const bottom = CHART_HEIGHT - MARGIN;
  if (samples.length < 2) {
    const line = `M0 ${bottom} L${CHART_WIDTH} ${bottom}`;
    return { scale, grid, line, area: `${line} L${CHART_WIDTH} ${CHART_HEIGHT} L0 ${CHART_HEIGHT} Z`, last: { x: CHART_WIDTH, y: bottom } };
  }
  const step = CHART_WIDTH / (samples.length - 1);
  const points = samples.map((v, i) => ({ x: i * step, y: heightOf(Number.isFinite(v) ? Math.max(0, v) : 0, scale) }));
  const pointAt = (i: number) => points[clamp(i, 0, points.length - 1)]!;
  const control = (p: Point, from: Point, to: Point, sign: 1 | -1): Point => ({
    x: clamp(p.x + (sign * (to.x - from.x)) / 6, 0, CHART_WIDTH),
    y: clamp(p.y + (sign * (to.y - from.y)) / 6, MARGIN, bottom),
  });
  let line = `M${at(points[0]!)}`;
  for (let i = 0; i < points.length - 1; i++) {
    const c1 = control(pointAt(i), pointAt(i - 1), pointAt(i + 1), 1);
    const c2 = control(pointAt(i + 1), pointAt(i), pointAt(i + 2), -1);
    line += ` C${at(c1)} ${at(c2)} ${at(pointAt(i + 1))}`;
  }
  const last = points[points.length - 1]!;
  return { scale, grid, line, area: `${line} L${CHART_WIDTH} ${CHART_HEIGHT} L0 ${CHART_HEIGHT} Z`, last };
}
