// How each download status is shown, and the status groups the actions and chips use.
import { markText, t } from '../translate';
import { ItemStatusGroups } from '../../shell/records/generated';
import type { DownloadStatus, ItemView, ProgressView } from './item_shapes';

export type StatusTone = 'neutral' | 'accent' | 'warning' | 'info' | 'success' | 'danger';
export type StatusBar = 'queued' | 'active' | 'paused' | 'completed' | 'error';

export interface StatusRow {
  label: string;
  tone: StatusTone;
  icon: string;
  bar: StatusBar;
}

/** One row per status; labels are English keys, translated when shown. */
export const STATUS_TABLE: Readonly<Record<DownloadStatus, StatusRow>> = {
  idle: { label: markText('Stopped'), tone: 'neutral', icon: 'status-paused', bar: 'queued' },
  queued: { label: markText('Queued'), tone: 'neutral', icon: 'status-queued', bar: 'queued' },
  connecting: { label: markText('Connecting'), tone: 'accent', icon: 'status-waiting', bar: 'active' },
  downloading: { label: markText('Downloading'), tone: 'accent', icon: 'status-downloading', bar: 'active' },
  retrying: { label: markText('Retrying'), tone: 'warning', icon: 'status-waiting', bar: 'paused' },
  paused: { label: markText('Paused'), tone: 'warning', icon: 'status-paused', bar: 'paused' },
  processing: { label: markText('Processing'), tone: 'info', icon: 'status-merging', bar: 'active' },
  completed: { label: markText('Completed'), tone: 'success', icon: 'status-completed', bar: 'completed' },
  failed: { label: markText('Failed'), tone: 'danger', icon: 'status-error', bar: 'error' },
};

/** A known status as itself; anything else as `idle`. */
export function knownStatus(status: string): DownloadStatus {
  return Object.prototype.hasOwnProperty.call(STATUS_TABLE, status) ? (status as DownloadStatus) : 'idle';
}

export interface StatusPresentation {
  status: DownloadStatus;
  label: string;
  tone: StatusTone;
  icon: string;
  bar: StatusBar;
  detail: string;
}

/** The status shown for an item: its live progress's status when there is one, else its own. */
export function describeStatus(
  item: Pick<ItemView, 'status' | 'error'>,
  progress?: Pick<ProgressView, 'status' | 'detail'> | null,
): StatusPresentation {
  const status = knownStatus(progress ? progress.status : item.status);
  const row = STATUS_TABLE[status];
  const label = t(row.label);
  let detail = label;
  if (status === 'failed' && item.error) detail = item.error;
  else if ((status === 'processing' || status === 'retrying') && progress?.detail) detail = progress.detail;
  else if (status === 'connecting') detail = t('Connecting…');
  return { status, label, tone: row.tone, icon: row.icon, bar: row.bar, detail };
}

// The groups of the item status table: a busy item can be paused, a startable one resumed.
const PAUSABLE: ReadonlySet<string> = new Set(ItemStatusGroups.busy);
const RESUMABLE: ReadonlySet<string> = new Set(ItemStatusGroups.startable);
const ACTIVE: ReadonlySet<string> = new Set(ItemStatusGroups.active);
const WAITING: ReadonlySet<string> = new Set(['queued', 'idle', 'paused']);

export const canPause = (status: string): boolean => PAUSABLE.has(status);
export const canResume = (status: string): boolean => RESUMABLE.has(status);
/** The statuses counted as active: live progress is kept only for these. */
export const isActive = (status: string): boolean => ACTIVE.has(status);

export type StatusChip = 'all' | 'active' | 'queued' | 'completed' | 'failed';

export function matchesChip(status: string, chip: StatusChip | string): boolean {
  switch (chip) {
    case 'all': return true;
    case 'active': return ACTIVE.has(status);
    case 'queued': return WAITING.has(status);
    case 'completed': return status === 'completed';
    case 'failed': return status === 'failed';
    default: return false;
  }
}
