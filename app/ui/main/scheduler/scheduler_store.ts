// The scheduler sheet's state while it is open: which queue it edits, its working copy, the tab
// and the last next-run list. The working copy is made from the stored queue when it is missing or
// belongs to another id; a change of the stored queue of the same id never touches it, so unsaved
// edits survive "queuesChanged". Nothing here talks to the back end.

import { createStore } from 'zustand';
import type { Queue } from '../../shell/records/generated';
import { copyQueue, newQueue } from './queue_record';

export type SchedulerTab = 'schedule' | 'files';
// A time or date field whose typed value is not whole yet (the field reports bad input).
export type PartialField = 'startTime' | 'stopTime' | 'onceDate';
export type NextRuns = readonly (readonly [string, string | null])[];

export interface SchedulerState {
  selectedId: string;
  copy: Queue | null;
  tab: SchedulerTab;
  nextRuns: NextRuns;
  // The working copy's fields that hold a partly typed value; a new copy has none.
  partial: readonly PartialField[];
  // Makes the working copy from the stored queue when rule 1 asks for it.
  sync(queues: readonly Queue[]): void;
  // Another stored queue; an unsaved copy is dropped (the selected one again changes nothing).
  select(id: string, queues: readonly Queue[]): void;
  // A new queue's working copy, selected.
  startNew(queues: readonly Queue[]): void;
  edit(change: (copy: Queue) => Queue): void;
  revert(queues: readonly Queue[]): void;
  // After a deletion: the first queue of the answer (or none), its copy made afresh.
  deleted(queues: readonly Queue[]): void;
  setTab(tab: SchedulerTab): void;
  setNextRuns(runs: NextRuns): void;
  setPartial(field: PartialField, partial: boolean): void;
}

export type SchedulerDeps = {
  now(): number;
  // "New queue" in the current language, stored as translated.
  newName(): string;
};

export function createSchedulerStore(queueId: string | undefined, queues: readonly Queue[], deps: SchedulerDeps) {
  const fresh = (list: readonly Queue[]) => newQueue(deps.now(), list.length, deps.newName());
  const start = queueId === 'new' ? fresh(queues) : null;
  const selectedId = start?.id ?? queueId ?? queues[0]?.id ?? '';

  const store = createStore<SchedulerState>()((set, get) => ({
    selectedId,
    copy: start,
    tab: 'schedule',
    nextRuns: [],
    partial: [],
    sync: (list) => {
      const { selectedId: id, copy } = get();
      const stored = list.find((q) => q.id === id);
      if (stored && (!copy || copy.id !== id)) set({ copy: copyQueue(stored), partial: [] });
    },
    select: (id, list) => {
      const { selectedId: current, copy } = get();
      if (id === current && copy?.id === id) return;
      set({ selectedId: id, copy: null, partial: [] });
      get().sync(list);
    },
    startNew: (list) => {
      const copy = fresh(list);
      set({ selectedId: copy.id, copy, partial: [] });
    },
    edit: (change) => {
      const { copy } = get();
      if (copy) set({ copy: change(copy) });
    },
    revert: (list) => {
      const stored = list.find((q) => q.id === get().selectedId);
      if (stored) set({ copy: copyQueue(stored), partial: [] });
    },
    deleted: (list) => get().select(list[0]?.id ?? '', list),
    setTab: (tab) => set({ tab }),
    setNextRuns: (nextRuns) => set({ nextRuns }),
    setPartial: (field, partial) => {
      const others = get().partial.filter((f) => f !== field);
      set({ partial: partial ? [...others, field] : others });
    },
  }));
  store.getState().sync(queues);
  return store;
}

export type SchedulerStore = ReturnType<typeof createSchedulerStore>;

// The next start of the queue as received, or null.
export const nextRunOf = (runs: NextRuns, id: string): string | null => runs.find(([q]) => q === id)?.[1] ?? null;
