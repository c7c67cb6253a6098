// The file's map: the segments of a download drawn over its whole length, and a torrent's pieces
// rounded for display and merged into runs.

import type { ConnectionRow, DownloadKind } from '../../shell/records/generated';

// Stream downloads count media segments in their rows; every other kind counts bytes.
export const countsMediaSegments = (kind: DownloadKind | string): boolean => kind === 'hls' || kind === 'dash';

export interface MapSegment {
  // Where the segment starts and how wide it is, as shares (0..1) of the whole bar.
  left: number;
  width: number;
  // The share of the segment already fetched, at most 1.
  fill: number;
  // The colour variable: `--spectrum-1` … `--spectrum-8`.
  colour: string;
  active: boolean;
}

// The length the bar stands for: the item's size, or for streams the number of media segments
// (the rows' count, or the furthest end when a row spans several).
export function mapLength(kind: DownloadKind | string, size: number | null, segments: readonly ConnectionRow[]): number {
  if (!countsMediaSegments(kind)) return size ?? 0;
  return Math.max(segments.length, ...segments.map((s) => s.end));
}

export function segmentMap(segments: readonly ConnectionRow[], length: number): MapSegment[] {
  if (!(length > 0)) return [];
  return segments.map((s, index) => ({
    left: s.start / length,
    width: Math.max(0, s.end - s.start) / length,
    fill: Math.min(1, Math.max(0, s.pos - s.start) / Math.max(1, s.end - s.start)),
    colour: `--spectrum-${(index % 8) + 1}`,
    active: s.state === 'active' && s.pos < s.end,
  }));
}

// A piece's share as shown: whole, none, or at least a quarter in steps of quarters.
export function pieceValue(fraction: number): number {
  if (fraction >= 1) return 1;
  if (!(fraction > 0)) return 0;
  return Math.max(0.25, Math.round(fraction * 4) / 4);
}

export interface PieceRun {
  // The first piece of the run and how many pieces it holds.
  start: number;
  count: number;
  value: number;
}

// Neighbouring pieces of the same display value as one run.
export function pieceRuns(map: readonly number[]): PieceRun[] {
  const runs: PieceRun[] = [];
  map.forEach((fraction, index) => {
    const value = pieceValue(fraction);
    const last = runs[runs.length - 1];
    if (last && last.value === value) last.count += 1;
    else runs.push({ start: index, count: 1, value });
  });
  return runs;
}

// How strongly a run is drawn.
export const pieceOpacity = (value: number): number => 0.3 + 0.7 * value;
