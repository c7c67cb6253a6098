// How a window's item store follows the event "core": a pure step from the store's data and one
// event to the fields that change (null when nothing does).

import { now } from '../clock';
import { isActive } from '../records/active';
import type { CoreEvent, DownloadItem, JobProgress } from '../records/generated';
import { runFinishes } from './grabber_runs';
import type { ItemData } from './item_data';


// Effects an event asks of the window beyond its data.
export type Effect = { playSound: string } | { settingsApplied: true } | { refreshGrabberProjects: true };

export type Step = { change: Partial<ItemData> | null; effect?: Effect };

function putItems(data: ItemData, added: DownloadItem[]): Partial<ItemData> {
  const items = { ...data.items };
  let progress = data.progress;
  for (const item of added) {
    items[item.id] = item;
    if (!isActive(item) && item.id in progress) {
      if (progress === data.progress) progress = { ...progress };
      delete progress[item.id];
    }
  }
  return progress === data.progress ? { items } : { items, progress };
}

function removeItems(data: ItemData, ids: string[]): Partial<ItemData> {
  const gone = new Set(ids);
  const items = { ...data.items };
  const progress = { ...data.progress };
  for (const id of gone) {
    delete items[id];
    delete progress[id];
  }
  const change: Partial<ItemData> = { items, progress };
  if (data.selection.some((id) => gone.has(id))) change.selection = data.selection.filter((id) => !gone.has(id));
  if (data.anchor !== null && gone.has(data.anchor)) change.anchor = null;
  return change;
}

function putProgress(data: ItemData, entries: JobProgress[]): Partial<ItemData> | null {
  const progress = { ...data.progress };
  for (const entry of entries) {
    const known = data.items[entry.id];
    if (known && !isActive(known)) delete progress[entry.id];
    else progress[entry.id] = entry;
  }
  return { progress };
}

const list = <T>(payload: unknown): T[] | null => (Array.isArray(payload) ? (payload as T[]) : null);

export function coreEventStep(data: ItemData, event: CoreEvent): Step {
  const payload = (event as { payload?: unknown }).payload;
  switch (event.type) {
    case 'itemsAdded': {
      const items = list<DownloadItem>(payload);
      return { change: items ? putItems(data, items) : null };
    }
    case 'itemUpdated':
      return { change: payload ? putItems(data, [payload as DownloadItem]) : null };
    case 'itemsRemoved': {
      const ids = list<string>(payload);
      return { change: ids ? removeItems(data, ids) : null };
    }
    case 'progress': {
      const entries = list<JobProgress>(payload);
      return { change: entries ? putProgress(data, entries) : null };
    }
    case 'queuesChanged': {
      const queues = list<ItemData['queues'][number]>(payload);
      return { change: queues ? { queues } : null };
    }
    case 'categoriesChanged': {
      const categories = list<ItemData['categories'][number]>(payload);
      return { change: categories ? { categories } : null };
    }
    case 'settingsChanged':
      if (!payload || typeof payload !== 'object') return { change: null };
      return {
        change: { settings: payload as ItemData['settings'], settingsVersion: data.settingsVersion + 1 },
        effect: { settingsApplied: true },
      };
    case 'playSound':
      return { change: null, effect: { playSound: String((payload as { kind?: unknown })?.kind ?? '') } };
    case 'postActionPending': {
      const pending = payload as { action?: { type?: unknown }; seconds?: unknown } | undefined;
      const seconds = Number(pending?.seconds ?? 0);
      return { change: { postAction: { type: String(pending?.action?.type ?? ''), deadline: now() + seconds * 1000 } } };
    }
    case 'grabber': {
      const update = payload as { project_id?: unknown; event?: { type?: unknown } } | undefined;
      const type = update?.event?.type;
      const id = typeof update?.project_id === 'string' ? update.project_id : null;
      const prior = id === null ? 0 : (data.grabberFinishes[id] ?? 0);
      const count = runFinishes(prior, type);
      const change = id === null || count === prior ? null : { grabberFinishes: { ...data.grabberFinishes, [id]: count } };
      return type === 'finished' ? { change, effect: { refreshGrabberProjects: true } } : { change };
    }
    default:
      return { change: null };
  }
}
