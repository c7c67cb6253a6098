// A window's item store: the downloads, their live progress, the lists and the settings, filled
// once by `bootstrap` and kept current by the event "core". Components read it by id
// (`useItem`, `useProgress`), so one that shows one item re-renders only when that item or its
// progress entry changes.

import { createStore, useStore } from 'zustand';
import { useShallow } from 'zustand/react/shallow';
import { exposeForTests, onCoreEvent } from '../bridge/client';
import { bootstrap, grabberProjects, nativeMaterial } from '../bridge/commands';
import { applyAppearance, playSound } from '../hooks';
import type { CoreEvent, DownloadItem, GrabberProject, JobProgress, Settings } from '../records/generated';
import { drawnInSoftware } from '../graphics/software';
import { coreEventStep, type Effect } from './core_events';
import { createProgressPace } from './progress_pace';
import { emptyItemData, type ItemData, type ListView, type SortOrder } from './item_data';

export interface ItemStore extends ItemData {
  init(): Promise<void>;
  setView(view: ListView): void;
  select(ids: string[], anchor?: string | null): void;
  setSearch(search: string): void;
  setSort(sort: SortOrder): void;
  applySettings(settings: Settings): void;
  handleCoreEvent(event: CoreEvent): void;
}

export function createItemStore() {
  let started: Promise<void> | undefined;
  let material = true;

  return createStore<ItemStore>()((set, get) => {
    const runEffect = (effect: Effect | undefined) => {
      if (!effect) return;
      if ('playSound' in effect) playSound(effect.playSound);
      else if ('settingsApplied' in effect) applyAppearance(get().settings, material);
      else void grabberProjects().then((projects) => set({ grabberProjects: projects as GrabberProject[] }), () => {});
    };

    const applyCoreEvent = (event: CoreEvent) => {
      const { change, effect } = coreEventStep(get(), event);
      if (change) set(change);
      runEffect(effect);
    };
    const pace = createProgressPace(applyCoreEvent, drawnInSoftware);
    const handleCoreEvent = pace.take;

    // Subscribes before asking for the snapshot and holds what arrives meanwhile: every event
    // carries whole records or lists, so replaying them over the snapshot ends in the newest state.
    const start = async () => {
      const held: CoreEvent[] = [];
      let live = false;
      const unlisten = await onCoreEvent((event) => (live ? handleCoreEvent(event) : held.push(event)));
      let answers: [Awaited<ReturnType<typeof bootstrap>>, boolean];
      try {
        answers = await Promise.all([bootstrap(), nativeMaterial().then(Boolean, () => true)]);
      } catch (error) {
        unlisten();
        throw error;
      }
      const [boot, isMaterial] = answers;
      material = isMaterial;
      const items: Record<string, DownloadItem> = {};
      for (const item of boot.items) items[item.id] = item;
      set({
        ready: true, version: boot.version, dataDir: boot.dataDir, items, categories: boot.categories,
        queues: boot.queues, settings: boot.settings, grabberProjects: boot.grabberProjects,
      });
      applyAppearance(boot.settings, material);
      for (const event of held.splice(0)) handleCoreEvent(event);
      live = true;
    };

    return {
      ...emptyItemData(),
      init: () => (started ??= start()),
      setView: (view) => set({ view, selection: [], anchor: null }),
      select: (ids, anchor) => set(anchor === undefined ? { selection: ids } : { selection: ids, anchor }),
      setSearch: (search) => set({ search }),
      setSort: (sort) => set({ sort }),
      applySettings: (settings) => {
        set({ settings });
        applyAppearance(settings, material);
      },
      handleCoreEvent,
    };
  });
}

// This window's store.
export const itemStore = createItemStore();
exposeForTests('__vanduItemStore', itemStore);

export const useItemStore = <T>(selector: (s: ItemStore) => T): T => useStore(itemStore, selector);
export const useItem = (id: string): DownloadItem | undefined => useStore(itemStore, (s) => s.items[id]);
export const useProgress = (id: string): JobProgress | undefined => useStore(itemStore, (s) => s.progress[id]);
// A list derived from the store (the ids of a view), reused while its elements stay the same.
export const useItemList = <T>(selector: (s: ItemStore) => T[]): T[] => useStore(itemStore, useShallow(selector));
