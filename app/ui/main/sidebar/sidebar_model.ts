// What the sidebar shows: the counts of the library, one pass over the item map; the queue badge;
// whether two list views are the same.

import type { DownloadItem, Queue } from '../../shell/records/generated';
import { activeStatuses } from '../../shell/records/active';
import type { ListView } from '../../shell/stores/item_data';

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

export function sidebarCounts(items: Readonly<Record<string, DownloadItem>>): SidebarCounts {
  const c: SidebarCounts = { trash: 0, all: 0, finished: 0, unfinished: 0, active: 0, queued: 0, failed: 0, byCategory: {}, byQueue: {} };
  for (const item of Object.values(items)) {
    if (item.trashed) {
      c.trash += 1;
      continue;
    }
    c.all += 1;
    if (item.status === 'completed') c.finished += 1;
    else c.unfinished += 1;
    if (activeStatuses.has(item.status) || item.status === 'queued') c.active += 1;
    if (item.status === 'queued') c.queued += 1;
    if (item.status === 'failed') c.failed += 1;
    c.byCategory[item.category] = (c.byCategory[item.category] ?? 0) + 1;
    if (item.queueId) c.byQueue[item.queueId] = (c.byQueue[item.queueId] ?? 0) + 1;
  }
  return c;
}

let countedItems: Readonly<Record<string, DownloadItem>> | null = null;
let counted: SidebarCounts = sidebarCounts({});
// The counts of the store's item map, made again only when the map is another (not on progress).
export function countsOf(items: Readonly<Record<string, DownloadItem>>): SidebarCounts {
  if (items !== countedItems) {
    countedItems = items;
    counted = sidebarCounts(items);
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
