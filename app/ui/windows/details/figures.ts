// The figures both views derive from the details and the live progress.

import type { ConnectionRow, DownloadItem, JobProgress } from '../../shell/records/generated';
import { describeStatus, inlineValue, itemProgress } from '../../texts';

export const WINDOW_SAMPLES = 60;
export const PANE_SAMPLES = 120;

const finite = (values: readonly number[]) => values.filter(Number.isFinite);

export const mean = (values: readonly number[]): number => {
  const known = finite(values);
  return known.length ? known.reduce((a, b) => a + b, 0) / known.length : 0;
};
export const peak = (values: readonly number[]): number => Math.max(0, ...finite(values));

// The window's chart: the last 60 samples, the newest replaced by the live speed when it is not 0.
export function windowSamples(history: readonly number[], live: number): number[] {
  const samples = history.slice(-WINDOW_SAMPLES);
  if (live && samples.length) samples[samples.length - 1] = live;
  return samples;
}

// Connections that are running and not yet at their end.
export const runningConnections = (segments: readonly ConnectionRow[]): number =>
  segments.filter((s) => s.state === 'active' && s.pos < s.end).length;

// "Downloading · 42% · name.iso": the whole percentage while known and not completed.
export function detailsTitle(item: DownloadItem, live: JobProgress | undefined): string {
  const status = describeStatus(item, live);
  const { pct } = itemProgress(item, live);
  const parts = [status.label];
  if (pct !== null && status.status !== 'completed') parts.push(`${Math.floor(pct)}%`);
  parts.push(inlineValue(item.fileName));
  return parts.join(' · ');
}

// The pane's samples: a ring of the last 120, filled once from the history.
export class SpeedRing {
  private values: number[] = [];
  constructor(private readonly size = PANE_SAMPLES) {}
  get samples(): readonly number[] {
    return this.values;
  }
  get empty(): boolean {
    return this.values.length === 0;
  }
  fill(history: readonly number[]): void {
    this.values = history.slice(-this.size);
  }
  push(value: number): void {
    this.values = [...this.values.slice(-(this.size - 1)), value];
  }
  clear(): void {
    this.values = [];
  }
}
