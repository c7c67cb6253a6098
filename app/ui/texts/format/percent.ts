// Shares of a whole.
import { NO_VALUE } from './size';

/** "42.5%", "100.0%" for 99.96, "100%" from 100 on; "—" without a value. */
export function formatPercent(pct: number | null | undefined): string {
  if (pct === null || pct === undefined || !Number.isFinite(pct)) return NO_VALUE;
  if (pct >= 100) return '100%';
  return `${pct.toFixed(1)}%`;
}

/** `done` as a percentage of `total`, at most 100; none when the total is unknown or not above 0. */
export function percentOf(done: number, total: number | null | undefined): number | null {
  if (total === null || total === undefined || !(total > 0)) return null;
  return Math.min(100, (done / total) * 100);
}
