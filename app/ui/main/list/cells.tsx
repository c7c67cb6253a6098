// The cells of a download row, one per column; the live ones are called as plain functions from
// their row's live cell (they hold no state).

import { memo } from 'react';
import { now } from '../../shell/clock';
import type { Category, DownloadItem, JobProgress } from '../../shell/records/generated';
import {
  describeStatus, formatDate, formatEta, formatPercent, formatSize, formatSpeed,
  itemProgress, itemSubtitle, sizeText, t, translatedName, NO_VALUE, type MediaView,
} from '../../texts';
import { glides } from '../../shell/glide';
import { IsolatedText } from '../../shell/IsolatedText';
import { ItemTile } from '../../shell/ItemTile';
import type { ColumnKey } from './columns';

export type CellProps = {
  item: DownloadItem;
  live: JobProgress | undefined;
  /** The entry a live cell showed before `live`; the progress bar glides from it. */
  before?: JobProgress | undefined;
  compact: boolean;
  statusShown: boolean;
  categories: readonly Category[];
};


function NameCell({ item, compact, categories }: CellProps) {
  const subtitle = compact ? '' : itemSubtitle({ ...item, media: item.media as MediaView | null }, categories);
  return (
    <div className="cell-name">
      <ItemTile item={item} base="cell-name" />
      <div className="cell-name__text">
        <div className="cell-name__line">
          <span className="cell-name__file" dir="auto" data-tip={item.fileName}><IsolatedText text={item.fileName} /></span>
          {item.relayCompatible ? (
            <span className="badge badge--relay" data-tip={t('Vandu Relay can share this download with your phone')}>
              {t('Relay compatible')}
            </span>
          ) : null}
        </div>
        {subtitle ? <div className="cell-name__subtitle" dir="auto">{subtitle}</div> : null}
      </div>
    </div>
  );
}

export function StatusChip({ item, live, text }: { item: DownloadItem; live: JobProgress | undefined; text?: string }) {
  const status = describeStatus(item, live);
  const shown = text ?? (status.status === 'failed' || status.status === 'processing' ? status.detail : status.label);
  return (
    <span className={`status-chip status-chip--${status.tone}`} data-status={status.status}
      data-tip={status.detail !== shown ? status.detail : undefined}>
      <span className="status-chip__dot" aria-hidden="true" />
      <span className="status-chip__text">{shown}</span>
    </span>
  );
}

function ProgressCell({ item, live, before, compact, statusShown }: CellProps) {
  const status = describeStatus(item, live);
  const p = itemProgress(item, live);
  const downloading = status.status === 'downloading';
  let top;
  if (!statusShown && !downloading) {
    const text = status.status === 'paused' && p.pct !== null ? t('Paused · {percent}', { percent: formatPercent(p.pct) }) : status.detail;
    top = <StatusChip item={item} live={live} text={text} />;
  } else {
    top = <span className={downloading ? 'cell-progress__pct cell-progress__pct--live' : 'cell-progress__pct'}>{formatPercent(p.pct)}</span>;
  }
  const size = compact ? '' : sizeText(p);
  const indeterminate = status.status === 'processing';
  const value = p.pct ?? 0;
  // A bar's transition also sends three events through the page: one more reason to glide only
  // over a step that shows.
  const glide = !indeterminate && glides(itemProgress(item, before).pct ?? 0, value);
  return (
    <div className="cell-progress">
      <div className="cell-progress__top">
        {top}
        {size ? <span className="cell-progress__size">{size}</span> : null}
      </div>
      <div className={`bar bar--${status.bar}${indeterminate ? ' bar--indeterminate' : ''}`} role="progressbar"
        aria-label={t('{name} progress', { name: item.fileName })} aria-valuemin={0} aria-valuemax={100}
        aria-valuenow={indeterminate ? undefined : Math.round(value)}>
        <span className={glide ? 'bar__fill bar__fill--glide' : 'bar__fill'}
          style={indeterminate ? undefined : { transform: `scaleX(${value / 100})` }} />
      </div>
    </div>
  );
}

const text = (value: string, tip = false) => (
  <span className="cell-text" data-tip={tip ? value : undefined}>{value}</span>
);

export function Cell({ column, ...props }: CellProps & { column: ColumnKey }) {
  const { item, live } = props;
  switch (column) {
    case 'name': return <NameCell {...props} />;
    case 'size': return text(formatSize(live?.size ?? item.size));
    case 'status': return StatusChip({ item, live });
    case 'progress': return ProgressCell(props);
    case 'speed': return <span className="cell-text cell-speed">{speedText(live)}</span>;
    case 'eta': return text((live?.status ?? item.status) === 'downloading' ? formatEta(live?.etaSecs) : NO_VALUE);
    case 'lastTry': return text(formatDate(item.lastTryAt, now()));
    case 'added': return text(formatDate(item.addedAt, now()));
    case 'saveDir': return text(item.saveDir, true);
    case 'category': {
      const category = props.categories.find((c) => c.id === item.category);
      return text(category ? translatedName(category.name) : item.category);
    }
    case 'description': return text(item.description, true);
  }
}

/** The speed cell's text. */
const speedText = (live: JobProgress | undefined): string => (live?.speed ? formatSpeed(live.speed) : NO_VALUE);

// The columns whose text reads the live progress, each with whether two progress entries show the
// same there: a new entry that does leaves the cell as it is (the others show the stored item
// alone). The texts are formatted only when the figures behind them differ.
const SAME_FOR: Partial<Record<ColumnKey, (a: JobProgress, b: JobProgress) => boolean>> = {
  size: (a, b) => Object.is(a.size, b.size),
  status: (a, b) => a.status === b.status && a.detail === b.detail,
  progress: (a, b) => a.status === b.status && a.detail === b.detail && Object.is(a.downloaded, b.downloaded) &&
    Object.is(a.size, b.size) && Object.is(a.fraction, b.fraction),
  speed: (a, b) => Object.is(a.speed, b.speed) || speedText(a) === speedText(b),
  eta: (a, b) => a.status === b.status && (Object.is(a.etaSecs, b.etaSecs) || formatEta(a.etaSecs) === formatEta(b.etaSecs)),
};
export const readsLive = (column: ColumnKey): boolean => SAME_FOR[column] !== undefined;

/** Whether a live cell of `column` shows the same for both entries. */
export function sameForCell(column: ColumnKey, a: JobProgress | undefined, b: JobProgress | undefined): boolean {
  if (a === b) return true;
  const same = SAME_FOR[column];
  return same !== undefined && a !== undefined && b !== undefined && same(a, b);
}

/** The day `now` falls on: the dates of the item cells read it ("Today", "Yesterday", the year). */
export const dayOf = (ms: number): string => new Date(ms).toDateString();

/**
 * A cell that shows the stored item alone, rendered again only when the item, the row's setup or
 * the day changes (not on a progress event).
 */
export const ItemCell = memo(function ItemCell(props: Omit<CellProps, 'live'> & { column: ColumnKey; day: string }) {
  const { day: _day, ...rest } = props;
  return <Cell {...rest} live={undefined} />;
});
