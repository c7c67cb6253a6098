// The pure rules of the relay pane: the flow of dots, the pairing code's groups, a relay
// download's percent, rows, stage track and chunk cells, and the phone's texts.

import type { RelayChunk, RelayDownload, RelayPhoneNetwork } from '../../shell/speed';
import { STAGES } from './relay_labels';

/** At or below this many bytes per second nothing flows and a stat is not active. */
export const STILL_BPS = 1024;

export interface DotFlow {
  dots: number;
  /** Seconds one dot takes from one end to the other. */
  passSecs: number;
  /** Each dot's start offset in seconds, spread evenly over one pass. */
  delays: number[];
}

/** The dots along a lane at a speed in bytes per second: none at 1024 B/s or less. */
export function dotFlow(bytesPerSecond: number | null | undefined): DotFlow | null {
  if (bytesPerSecond == null || !Number.isFinite(bytesPerSecond) || bytesPerSecond <= STILL_BPS) return null;
  const m = (bytesPerSecond * 8) / 1_000_000;
  const dots = m < 5 ? 1 : m < 30 ? 2 : m < 120 ? 3 : 4;
  const passSecs = Math.max(0.55, 2.2 - Math.log10(1 + m) * 0.8);
  return { dots, passSecs, delays: Array.from({ length: dots }, (_, i) => (i * passSecs) / dots) };
}

/** The comparison code as its first three characters and the rest ("123 456"). */
export function codeGroups(code: string): [string, string] {
  return [code.slice(0, 3), code.slice(3)];
}

/** A chunk's bytes: its offsets are inclusive. */
export const chunkBytes = (c: Pick<RelayChunk, 'start' | 'end'>): number => Math.max(0, c.end - c.start + 1);

/** min(100, floor(committed / total × 100)); 0 without a total. */
export function downloadPercent(d: Pick<RelayDownload, 'committedBytes' | 'totalSize'>): number {
  const total = d.totalSize ?? 0;
  if (total <= 0) return 0;
  return Math.min(100, Math.floor(((d.committedBytes ?? 0) / total) * 100));
}

export interface WorkerRow {
  done: number;
  /** Null when nothing is assigned to this side. */
  assigned: number | null;
  /** done / assigned from 0 to 1. */
  share: number;
}

const row = (done: number, assigned: number): WorkerRow => ({
  done,
  assigned: assigned > 0 ? assigned : null,
  share: assigned > 0 ? Math.min(1, Math.max(0, done / assigned)) : 0,
});

const phoneChunks = (d: RelayDownload) => (d.chunks ?? []).filter((c) => c.worker === 'phone');

/** The phone's row: its bytes, else its committed chunks; assigned, its chunks not handed back. */
export function phoneRow(d: RelayDownload): WorkerRow {
  const chunks = phoneChunks(d);
  const done = d.phoneBytes ?? chunks.filter((c) => c.state === 'committed').reduce((sum, c) => sum + chunkBytes(c), 0);
  const assigned = chunks.filter((c) => c.state !== 'failed').reduce((sum, c) => sum + chunkBytes(c), 0);
  return row(done, assigned);
}

/** This PC's row: its bytes, else what was committed less the phone's acknowledged bytes. */
export function pcRow(d: RelayDownload): WorkerRow {
  const done = d.pcBytes ?? Math.max(0, (d.committedBytes ?? 0) - (d.phoneAcked ?? 0));
  return row(done, Math.max(0, (d.totalSize ?? 0) - (d.phoneAssigned ?? 0)));
}

/** How much of a chunk's cell is filled, from 0 to 1. */
export function cellFill(c: RelayChunk): number {
  const size = chunkBytes(c);
  const part = (bytes: number | undefined) => (size > 0 ? Math.min(1, Math.max(0, (bytes ?? 0) / size)) : 0);
  switch (c.state) {
    case 'committed':
    case 'verified':
      return 1;
    case 'failed':
      return 0;
    case 'transferring':
    case 'received':
      return part(c.delivered);
    default:
      return part(c.downloaded);
  }
}

const STAGE_ORDER = STAGES.map((stage) => stage.state);

/** The stage a download stands at: its state's place, the first for `paused`, `failed` or another. */
export function stageIndex(state: string): number {
  return Math.max(0, STAGE_ORDER.indexOf(state));
}

export type StageMark = 'done' | 'current' | 'ahead';

/** Each stage lit up to the current one; earlier ones (all once completed) checked. */
export function stageMarks(state: string): StageMark[] {
  const at = stageIndex(state);
  const completed = state === 'completed';
  return STAGE_ORDER.map((_, i) => (completed || i < at ? 'done' : i === at ? 'current' : 'ahead'));
}

/** The chunk counts of the legend's states. */
export function chunkCounts(d: RelayDownload): Record<string, number> {
  const counts: Record<string, number> = {};
  for (const c of d.chunks ?? []) counts[c.state] = (counts[c.state] ?? 0) + 1;
  return counts;
}

/** "Mobile data" for cellular, else the transport's own name, else null. */
export function phoneTransport(phone: RelayPhoneNetwork | null | undefined): { cellular: boolean; name: string } | null {
  const transport = phone?.workerTransport;
  if (typeof transport !== 'string' || transport === '') return null;
  return { cellular: transport === 'cellular', name: transport };
}

/** What the phone sends as a value that may be anything: a text shows, anything else is absent. */
export const textOf = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);
