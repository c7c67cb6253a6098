// What the download list shows: the items of the current view, searched and sorted, the status
// chip applied, the counts and the title of the title row.

import { matchesChip, markText, t, translatedName, type StatusChip } from '../../texts';
import type { DownloadItem, JobProgress } from '../../shell/records/generated';
import type { ItemData, ListView, SortOrder } from '../../shell/stores/item_data';
import { activeStatuses } from '../../shell/records/active';
import type { DownloadStatus } from '../../shell/records/generated';
import { censusOf, type StatusTally } from '../item_census';

export type ListState = Pick<ItemData, 'items' | 'progress' | 'view' | 'search' | 'sort' | 'categories' | 'queues' | 'grabberProjects'>;

// The finished view holds the completed items, the unfinished view the others.
const inStatusView = (status: string, view: ListView): boolean =>
  view.id === 'finished' ? status === 'completed' : status !== 'completed';

/** Membership rules of a view, without the search. */
export function inView(item: DownloadItem, view: ListView): boolean {
  if (view.kind === 'trash') return item.trashed;
  if (item.trashed) return false;
  switch (view.kind) {
    case 'category': return item.category === view.id;
    case 'status': return inStatusView(item.status, view);
    case 'queue': return item.queueId === view.id;
    case 'grabber': return item.grabberProject === view.id;
    default: return true;
  }
}

/** The search text as it is matched: trimmed and lower-cased. */
export const searchNeedle = (search: string): string => search.trim().toLowerCase();

export function matchesSearch(item: DownloadItem, needle: string): boolean {
  if (needle === '') return true;
  return [item.fileName, item.url, item.description].some((text) => (text ?? '').toLowerCase().includes(needle));
}

const UNKNOWN_ETA = Number.MAX_SAFE_INTEGER;

/** The value an item sorts by for a sort key. */
export function sortValue(item: DownloadItem, live: JobProgress | undefined, key: string): number | string {
  switch (key) {
    case 'name': return item.fileName.toLowerCase();
    case 'size': return item.size ?? -1;
    case 'status': return item.status;
    case 'progress': {
      if (typeof live?.fraction === 'number') return live.fraction;
      const downloaded = live ? live.downloaded : item.downloaded;
      if (item.size !== null && item.size > 0) return downloaded / item.size;
      return item.status === 'completed' ? 1 : 0;
    }
    case 'speed': return live?.speed ?? 0;
    case 'eta': return live?.etaSecs ?? UNKNOWN_ETA;
    case 'lastTry': return item.lastTryAt ?? 0;
    case 'category': return item.category;
    case 'dir': return item.saveDir.toLowerCase();
    default: return item.addedAt;
  }
}

/** Whether the order of a sort key reads the live progress. */
export const sortsByProgress = (key: string): boolean => key === 'progress' || key === 'speed' || key === 'eta';

export function sortItems(items: DownloadItem[], progress: ItemData['progress'], view: ListView, sort: SortOrder): DownloadItem[] {
  if (view.kind === 'queue' && sort.key === 'added') return [...items].sort((a, b) => a.position - b.position);
  // The values apart from the items and the positions sorted, so the sort makes no object per item.
  const values = items.map((item) => sortValue(item, progress[item.id], sort.key));
  const order = items.map((_, n) => n);
  const { direction } = sort;
  // Downloads added together (one batch: the same time) keep their order, the queue positions
  // they were given, in both directions; the order the store handed them over is no guide.
  const together = sort.key === 'added';
  order.sort((a, b) => {
    const x = values[a]!;
    const y = values[b]!;
    if (x === y && together) return items[a]!.position - items[b]!.position;
    return (x < y ? -1 : x > y ? 1 : 0) * direction;
  });
  return order.map((n) => items[n]!);
}

/** The ordered items of the current view, search applied. */
export function listItems(state: ListState): DownloadItem[] {
  const needle = searchNeedle(state.search);
  const shown: DownloadItem[] = [];
  for (const id in state.items) {
    const item = state.items[id]!;
    if (inView(item, state.view) && matchesSearch(item, needle)) shown.push(item);
  }
  return sortItems(shown, state.progress, state.view, state.sort);
}

/** The status an item's chip is matched on: the live one when it has progress. */
export const chipStatus = (item: DownloadItem, live: JobProgress | undefined): string => live?.status ?? item.status;

/** The ids shown: `listItems` with the chip applied. */
export function filterByChip(items: readonly DownloadItem[], progress: ItemData['progress'], chip: StatusChip): string[] {
  if (chip === 'all') return items.map((item) => item.id);
  return items.filter((item) => matchesChip(chipStatus(item, progress[item.id]), chip)).map((item) => item.id);
}

/**
 * `listItems` remembered: computed again only when what it reads changed (the progress only
 * for the sort keys that read it).
 */
export function createListItems(): (state: ListState) => DownloadItem[] {
  let last: { items: unknown; progress: unknown; view: unknown; search: string; sort: unknown } | null = null;
  let result: DownloadItem[] = [];
  return (state) => {
    const progress = sortsByProgress(state.sort.key) ? state.progress : null;
    if (last && last.items === state.items && last.progress === progress && last.view === state.view &&
        last.search === state.search && last.sort === state.sort) return result;
    last = { items: state.items, progress, view: state.view, search: state.search, sort: state.sort };
    result = listItems(state);
    return result;
  };
}

export interface ViewCounts {
  count: number;
  downloading: number;
  totalSize: number;
  chips: Record<StatusChip, number>;
}

export const CHIPS: readonly StatusChip[] = ['all', 'active', 'queued', 'completed', 'failed'];

/** The title row's figures over the view's members (no search, no chip). */
export function viewCounts(state: Pick<ListState, 'items' | 'progress' | 'view'>): ViewCounts {
  return withLiveChips(storedCounts(state.items, state.view), state);
}

type StoredCounts = ViewCounts & { items: unknown; view: unknown };
let lastStored: StoredCounts | null = null;

const emptyChips = (): Record<StatusChip, number> => ({ all: 0, active: 0, queued: 0, completed: 0, failed: 0 });

function addChips(chips: Record<StatusChip, number>, status: string, by: number): void {
  for (const chip of CHIPS) if (matchesChip(status, chip)) chips[chip] += by;
}

// The counts by the stored statuses, remembered while the items and the view stay the same; the
// views of every item outside the trash and of the finished or unfinished ones are read from the
// item map's census.
function storedCounts(items: ListState['items'], view: ListView): StoredCounts {
  if (lastStored && lastStored.items === items && lastStored.view === view) return lastStored;
  const counts: StoredCounts = { count: 0, downloading: 0, totalSize: 0, chips: emptyChips(), items, view };
  const add = (status: string, count: number, size: number) => {
    counts.count += count;
    if (activeStatuses.has(status as DownloadStatus)) counts.downloading += count;
    counts.totalSize += size;
    addChips(counts.chips, status, count);
  };
  if (view.kind === 'all' || view.kind === 'status') {
    for (const [status, tally] of censusOf(items).byStatus) {
      if (view.kind === 'all' || inStatusView(status, view)) add(status, tally.count, tally.size);
    }
  } else {
    // Counted by status first: there are few statuses and many items.
    const byStatus = new Map<string, StatusTally>();
    for (const item of Object.values(items)) {
      if (!inView(item, view)) continue;
      let tally = byStatus.get(item.status);
      if (!tally) byStatus.set(item.status, (tally = { count: 0, size: 0 }));
      tally.count += 1;
      if (item.size !== null && item.size > 0) tally.size += item.size;
    }
    for (const [status, tally] of byStatus) add(status, tally.count, tally.size);
  }
  lastStored = counts;
  return counts;
}

// The chips moved to the live statuses of the items with progress (few: only active ones have any).
function withLiveChips(stored: StoredCounts, state: Pick<ListState, 'items' | 'progress' | 'view'>): ViewCounts {
  const chips = { ...stored.chips };
  for (const [id, live] of Object.entries(state.progress)) {
    const item = state.items[id];
    if (!item || live.status === item.status || !inView(item, state.view)) continue;
    addChips(chips, item.status, -1);
    addChips(chips, live.status, 1);
  }
  return { count: stored.count, downloading: stored.downloading, totalSize: stored.totalSize, chips };
}

/** The name of the view's category, queue or grabber project as stored; undefined when it is gone. */
export function viewSubjectName(state: Pick<ListState, 'view' | 'categories' | 'queues' | 'grabberProjects'>): string | undefined {
  const { view } = state;
  if (view.kind === 'category') return state.categories.find((c) => c.id === view.id)?.name;
  if (view.kind === 'queue') return state.queues.find((q) => q.id === view.id)?.name;
  if (view.kind === 'grabber') return state.grabberProjects.find((p) => p.id === view.id)?.name;
  return undefined;
}

const GONE: Record<string, string> = { category: markText('Category'), queue: markText('Queue'), grabber: markText('Grabber project') };

export function viewTitle(state: Pick<ListState, 'view' | 'categories' | 'queues' | 'grabberProjects'>): string {
  const { view } = state;
  if (view.kind === 'trash') return t('Trash');
  if (view.kind === 'status') return view.id === 'finished' ? t('Finished') : t('Unfinished');
  const gone = GONE[view.kind];
  if (gone === undefined) return t('All downloads');
  const name = viewSubjectName(state);
  return name === undefined ? t(gone) : translatedName(name);
}

/** The sort after clicking a header: the same key flips, a new key starts ascending for `name`, else descending. */
export function nextSort(sort: SortOrder, key: string): SortOrder {
  if (sort.key === key) return { key, direction: sort.direction === 1 ? -1 : 1 };
  return { key, direction: key === 'name' ? 1 : -1 };
}

const mainListItems = createListItems();
let lastShown: { list: DownloadItem[]; progress: unknown; chip: StatusChip; ids: string[] } | null = null;

/** The ids the main window's list shows (view, search and chip applied), computed again only when those change. */
export function shownIds(state: ListState, chip: StatusChip): string[] {
  const list = mainListItems(state);
  const progress = chip === 'all' ? null : state.progress;
  if (lastShown && lastShown.list === list && lastShown.progress === progress && lastShown.chip === chip) return lastShown.ids;
  const ids = filterByChip(list, state.progress, chip);
  lastShown = { list, progress, chip, ids };
  return ids;
}
