// The columns of the download list: their table, which are shown, and the grid's template.

import { markText } from '../../texts';

export type ColumnKey =
  | 'name' | 'size' | 'status' | 'progress' | 'speed' | 'eta' | 'lastTry' | 'added' | 'saveDir' | 'category' | 'description';

export interface Column {
  key: ColumnKey;
  header: string;
  /** Default width in px; null for `name`, which takes the rest. */
  width: number | null;
  min: number;
  /** The least width at which its usual texts still show whole; a narrow table takes it first. */
  snug: number;
  align: 'start' | 'end';
  sortKey: string | null;
}

/** In table order: the order columns always appear in. */
export const COLUMNS: readonly Column[] = [
  { key: 'name', header: markText('Name'), width: null, min: 160, snug: 160, align: 'start', sortKey: 'name' },
  { key: 'size', header: markText('Size'), width: 84, min: 64, snug: 76, align: 'end', sortKey: 'size' },
  { key: 'status', header: markText('Status'), width: 150, min: 96, snug: 120, align: 'start', sortKey: 'status' },
  { key: 'progress', header: markText('Progress'), width: 210, min: 120, snug: 160, align: 'start', sortKey: 'progress' },
  { key: 'speed', header: markText('Speed'), width: 92, min: 70, snug: 84, align: 'end', sortKey: 'speed' },
  { key: 'eta', header: markText('Time left'), width: 84, min: 64, snug: 80, align: 'end', sortKey: 'eta' },
  { key: 'lastTry', header: markText('Last try'), width: 132, min: 80, snug: 116, align: 'end', sortKey: 'lastTry' },
  { key: 'added', header: markText('Added'), width: 132, min: 80, snug: 116, align: 'end', sortKey: 'added' },
  { key: 'saveDir', header: markText('Folder'), width: 200, min: 100, snug: 140, align: 'start', sortKey: 'dir' },
  { key: 'category', header: markText('Category'), width: 108, min: 80, snug: 96, align: 'start', sortKey: 'category' },
  { key: 'description', header: markText('Description'), width: 200, min: 100, snug: 140, align: 'start', sortKey: null },
];

export const DEFAULT_COLUMNS: readonly ColumnKey[] = ['name', 'size', 'status', 'progress', 'speed', 'eta', 'added'];

const byKey = new Map(COLUMNS.map((c) => [c.key, c]));
export const columnOf = (key: ColumnKey): Column => byKey.get(key)!;

/** The keys of `appearance.visibleColumns` in table order with `name`; the defaults when empty or missing. */
export function visibleColumns(settings: { appearance?: { visibleColumns?: unknown } } | null): ColumnKey[] {
  const stored = settings?.appearance?.visibleColumns;
  const wanted = Array.isArray(stored) ? new Set(stored.filter((k): k is string => typeof k === 'string')) : new Set<string>();
  if (wanted.size === 0) return [...DEFAULT_COLUMNS];
  return COLUMNS.filter((c) => c.key === 'name' || wanted.has(c.key)).map((c) => c.key);
}

/** The shown columns after switching one (never `name`), in table order. */
export function toggledColumns(shown: readonly ColumnKey[], key: ColumnKey): ColumnKey[] {
  if (key === 'name') return [...shown];
  const next = new Set(shown);
  if (next.has(key)) next.delete(key);
  else next.add(key);
  next.add('name');
  return COLUMNS.filter((c) => next.has(c.key)).map((c) => c.key);
}

/** The width a column shows at: the dragged or default width, never below its minimum. */
export function columnWidth(column: Column, widths: Readonly<Record<string, number>>): number {
  return Math.max(column.min, widths[column.key] ?? column.width ?? column.min);
}

export const SELECT_COLUMN = 36;
export const ACTIONS_COLUMN = 40;

/**
 * The order in which columns give way when the table is narrower than their widths: each shrinks
 * in `SHRINK_ORDER`, first to its snug width (its usual texts still whole), then, when the table is
 * still too narrow, to its minimum; after that they are left out in `LEAVE_ORDER`. `name` keeps
 * its dragged width or minimum; `progress` only shrinks.
 */
export const SHRINK_ORDER: readonly ColumnKey[] = [
  'description', 'category', 'saveDir', 'lastTry', 'size', 'progress', 'eta', 'added', 'speed', 'status',
];
export const LEAVE_ORDER: readonly ColumnKey[] = [
  'description', 'category', 'saveDir', 'lastTry', 'eta', 'size', 'added', 'speed', 'status',
];

export interface FittedColumns {
  columns: ColumnKey[];
  widths: Record<string, number>;
}

/**
 * The shown columns and their widths in a table `available` px wide, so that the row's least width
 * (`minimumRowWidth`) fits: the wanted widths (dragged or default) while they fit, else the columns
 * yield, first in width (`SHRINK_ORDER`, to snug widths, then minimums), then altogether
 * (`LEAVE_ORDER`). An unknown width (not laid out yet) keeps the wanted widths.
 */
export function fitColumns(shown: readonly ColumnKey[], widths: Readonly<Record<string, number>>, available: number): FittedColumns {
  const fitted: Record<string, number> = {};
  for (const key of shown) fitted[key] = columnWidth(columnOf(key), widths);
  let over = minimumRowWidth(shown, widths) - available;
  if (!Number.isFinite(available) || available <= 0 || over <= 0) return { columns: [...shown], widths: fitted };
  for (const floor of ['snug', 'min'] as const) {
    for (const key of SHRINK_ORDER) {
      if (over <= 0) break;
      if (!shown.includes(key)) continue;
      const give = Math.max(0, Math.min(over, fitted[key]! - columnOf(key)[floor]));
      fitted[key] = fitted[key]! - give;
      over -= give;
    }
  }
  const left = new Set<ColumnKey>();
  for (const key of LEAVE_ORDER) {
    if (over <= 0) break;
    if (!shown.includes(key)) continue;
    left.add(key);
    over -= fitted[key]!;
    delete fitted[key];
  }
  return { columns: shown.filter((key) => !left.has(key)), widths: fitted };
}

/** The grid's column template: the selection column, the shown columns, the actions column. */
export function columnTemplate(shown: readonly ColumnKey[], widths: Readonly<Record<string, number>>): string {
  const middle = shown.map((key) => {
    const column = columnOf(key);
    const width = columnWidth(column, widths);
    return key === 'name' ? `minmax(${width}px, 1fr)` : `${width}px`;
  });
  return [`${SELECT_COLUMN}px`, ...middle, `${ACTIONS_COLUMN}px`].join(' ');
}

/** The row's least width: 100 px and the shown columns (`name` at its dragged width or minimum). */
export function minimumRowWidth(shown: readonly ColumnKey[], widths: Readonly<Record<string, number>>): number {
  return shown.reduce((sum, key) => sum + columnWidth(columnOf(key), widths), 100);
}

/** A width dragged from `start` by `travel` px of pointer movement (reversed right to left). */
export function draggedWidth(column: Column, start: number, travel: number, rightToLeft: boolean): number {
  return Math.max(column.min, start + (rightToLeft ? -travel : travel));
}
