// What the sidebar shows: the counts of the library (from the item map's census); the queue badge;
// a grabber project's count; whether two list views are the same.

import type { DownloadItem, DownloadStatus, GrabberProject, Queue } from '../../shell/records/generated';
import { busyStatuses } from '../../shell/records/active';
import type { ListView } from '../../shell/stores/item_data';
import { projectResults } from '../grabber/grabber_model';
import { censusOf, countWhere, takeCensus, type ItemCensus } from '../item_census';

export interface SidebarCounts {
  trash: number;
  all: number;
  finished: number;
  unfinished: number;
  active: number;
  // Of `active`, the items waiting with status `queued`.
  queued: number;
  failed: number;
  byCategory: Record<string, number>;
  byQueue: Record<string, number>;
}

const countedOf = (census: ItemCensus): SidebarCounts => {
  const count = (status: string) => census.byStatus.get(status)?.count ?? 0;
  const all = countWhere(census, () => true);
  return {
    trash: census.trash, all, finished: count('completed'), unfinished: all - count('completed'),
    active: countWhere(census, (status) => busyStatuses.has(status as DownloadStatus)),
    queued: count('queued'), failed: count('failed'), byCategory: { ...census.byCategory }, byQueue: { ...census.byQueue },
  };
};

export const sidebarCounts = (items: Readonly<Record<string, DownloadItem>>): SidebarCounts => countedOf(takeCensus(items));

let countedCensus: ItemCensus | null = null;
let counted: SidebarCounts = sidebarCounts({});
// The counts of the store's item map, made again only when the map is another (not on progress).
export function countsOf(items: Readonly<Record<string, DownloadItem>>): SidebarCounts {
  const census = censusOf(items);
  if (census !== countedCensus) {
    countedCensus = census;
    counted = countedOf(census);
  }
  return counted;
}

// Views are the same when kind and id are; a missing id is the empty id.
export const sameView = (a: ListView, b: ListView): boolean => a.kind === b.kind && (a.id ?? '') === (b.id ?? '');

export type QueueBadge =
  | { kind: 'running'; count: number }
  | { kind: 'scheduled'; time: string }
  | { kind: 'count'; count: number };

export function queueBadge(queue: Pick<Queue, 'running' | 'schedule'>, count: number): QueueBadge {
  if (queue.running) return { kind: 'running', count };
  if (queue.schedule.enabled && queue.schedule.startTime) return { kind: 'scheduled', time: queue.schedule.startTime };
  return { kind: 'count', count };
}

// The queue entry's icon: scheduled while its schedule is on and it is not running.
export const queueIcon = (queue: Pick<Queue, 'running' | 'schedule'>): string =>
  queue.schedule.enabled && !queue.running ? 'status-scheduled' : 'queue';

// A grabber project's count: the files its results found, 0 before it has results.
export function projectFileCount(project: GrabberProject): number {
  const files = projectResults(project).files;
  return Array.isArray(files) ? files.length : 0;
}
