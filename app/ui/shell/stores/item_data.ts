// The data of a window's item store (its operations are item_store.ts).

import type { Category, DownloadItem, GrabberProject, JobProgress, Queue, Settings } from '../records/generated';

export type ListView = { kind: string; id?: string };
export type SortOrder = { key: string; direction: 1 | -1 };
export type PendingPostAction = { type: string; deadline: number };

export interface ItemData {
  ready: boolean;
  version: string;
  dataDir: string;
  items: Record<string, DownloadItem>;
  progress: Record<string, JobProgress>;
  categories: Category[];
  queues: Queue[];
  settings: Settings | null;
  grabberProjects: GrabberProject[];
  // Per grabber project, how many "finished" events its current run has sent (grabber_runs.ts),
  // so that a grabber sheet opened between the two knows the next one is the last.
  grabberFinishes: Record<string, number>;
  view: ListView;
  selection: string[];
  anchor: string | null;
  search: string;
  sort: SortOrder;
  postAction: PendingPostAction | null;
  // How many `settingsChanged` events this window applied; a settings reply older than the latest
  // of them is not applied.
  settingsVersion: number;
}

export const emptyItemData = (): ItemData => ({
  ready: false,
  version: '',
  dataDir: '',
  items: {},
  progress: {},
  categories: [],
  queues: [],
  settings: null,
  grabberProjects: [],
  grabberFinishes: {},
  view: { kind: 'all' },
  selection: [],
  anchor: null,
  search: '',
  sort: { key: 'added', direction: -1 },
  postAction: null,
  settingsVersion: 0,
});
