// One pass over an item map: outside the trash, how many items hold each status and the sum of
// their known sizes; the items in the trash; the items by category and by queue. The sidebar, the
// status bar, the title row and the toolbar read their counts from the census of the store's map,
// taken again only when the map is another (not on progress), so a new map is walked once.

import type { DownloadItem } from '../shell/records/generated';

export interface StatusTally {
  count: number;
  // The sum of the sizes that are known (above 0).
  size: number;
}

export interface ItemCensus {
  // Outside the trash, by the stored status.
  byStatus: ReadonlyMap<string, StatusTally>;
  trash: number;
  // Outside the trash.
  byCategory: Readonly<Record<string, number>>;
  byQueue: Readonly<Record<string, number>>;
}

export function takeCensus(items: Readonly<Record<string, DownloadItem>>): ItemCensus {
  const byStatus = new Map<string, StatusTally>();
  const byCategory: Record<string, number> = {};
  const byQueue: Record<string, number> = {};
  let trash = 0;
  for (const id in items) {
    const item = items[id]!;
    if (item.trashed) {
      trash += 1;
      continue;
    }
    let tally = byStatus.get(item.status);
    if (!tally) byStatus.set(item.status, (tally = { count: 0, size: 0 }));
    tally.count += 1;
    if (item.size !== null && item.size > 0) tally.size += item.size;
    byCategory[item.category] = (byCategory[item.category] ?? 0) + 1;
    if (item.queueId) byQueue[item.queueId] = (byQueue[item.queueId] ?? 0) + 1;
  }
  return { byStatus, trash, byCategory, byQueue };
}

let takenOf: Readonly<Record<string, DownloadItem>> | null = null;
let taken: ItemCensus = takeCensus({});

/** The census of an item map, remembered while the map stays the same. */
export function censusOf(items: Readonly<Record<string, DownloadItem>>): ItemCensus {
  if (items !== takenOf) {
    takenOf = items;
    taken = takeCensus(items);
  }
  return taken;
}

/** How many items outside the trash hold a status that `counts` accepts. */
export function countWhere(census: ItemCensus, counts: (status: string) => boolean): number {
  let n = 0;
  for (const [status, tally] of census.byStatus) if (counts(status)) n += tally.count;
  return n;
}
