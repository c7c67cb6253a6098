// The network activity chart: a fixed ring of the last 60 one-second samples, of which the
// newest 32 are drawn as bars.

export const RING_SIZE = 60;
export const BARS_DRAWN = 32;
export const CHART_SAMPLE_MS = 1000;

export class SampleRing {
  private readonly values = new Float64Array(RING_SIZE);
  private next = 0;
  private count = 0;

  push(value: number): void {
    this.values[this.next] = value;
    this.next = (this.next + 1) % RING_SIZE;
    this.count = Math.min(this.count + 1, RING_SIZE);
  }

  /** The newest `n` samples, oldest first, padded with zeros on the left. */
  newest(n: number): number[] {
    const out = new Array<number>(n).fill(0);
    const have = Math.min(n, this.count);
    for (let i = 0; i < have; i += 1) {
      out[n - 1 - i] = this.values[(this.next - 1 - i + RING_SIZE) % RING_SIZE] ?? 0;
    }
    return out;
  }
}

export interface Bar {
  /** Percent of the chart's height. */
  height: number;
  opacity: number;
}

export function chartBars(samples: readonly number[]): Bar[] {
  const max = Math.max(1, ...samples);
  return samples.map((value, index) => ({
    height: Math.max(6, Math.round((value / max) * 100)),
    opacity: value === 0 ? 0.18 : 0.35 + (index / BARS_DRAWN) * 0.65,
  }));
}

export function sameBars(a: readonly Bar[], b: readonly Bar[]): boolean {
  return a.length === b.length && a.every((bar, i) => bar.height === b[i]?.height && bar.opacity === b[i]?.opacity);
}
