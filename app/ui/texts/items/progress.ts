// How far a download is: from its live progress when there is one, else from the item.
import { percentOf } from '../format/percent';
import { formatSize } from '../format/size';
import type { ItemView, ProgressView } from './item_shapes';

export interface ItemProgress {
  completed: boolean;
  /** Bytes done. */
  done: number;
  /** Share from 0 to 1 of a download whose progress is not a byte count, when known. */
  fraction: number | null;
  /** Total bytes, when there is no fraction and the size is known. */
  total: number | null;
  /** 0 to 100, when known. */
  pct: number | null;
}

const known = (n: number | null | undefined): n is number => typeof n === 'number' && Number.isFinite(n);

export function itemProgress(
  item: Pick<ItemView, 'status' | 'downloaded' | 'size'>,
  progress?: Pick<ProgressView, 'status' | 'downloaded' | 'size' | 'fraction'> | null,
): ItemProgress {
  const completed = (progress ? progress.status : item.status) === 'completed';
  const done = progress ? progress.downloaded : item.downloaded;
  const fraction = !completed && known(progress?.fraction) ? progress.fraction : null;
  let total: number | null = null;
  if (fraction === null) total = known(progress?.size) ? progress.size : known(item.size) ? item.size : null;
  let pct: number | null;
  if (completed) pct = 100;
  else if (fraction !== null) pct = Math.min(100, Math.max(0, fraction * 100));
  else pct = percentOf(done, total);
  return { completed, done, fraction, total, pct };
}

/** "1.2 GB / 3.4 GB", or the one size known, or empty. */
export function sizeText(p: ItemProgress): string {
  if (p.completed) return formatSize(p.total ?? p.done);
  if (p.total !== null) return `${formatSize(p.done)} / ${formatSize(p.total)}`;
  if (p.done > 0) return formatSize(p.done);
  return '';
}
