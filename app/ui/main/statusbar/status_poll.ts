// The status bar's polled values: free space on the default download folder, the next scheduled
// starts and the browser connection, asked at once and then every 60 s while a default folder is
// set and the page is shown (a hidden page asks nothing, and asks at once when shown again). A
// failed poll clears its value (no free space, no next start, not connected).

import { createStore, type StoreApi } from 'zustand';
import { whileShown } from '../../shell/page_activity';
import type { IntegrationStatus } from '../../shell/records/generated';
import { translatedName } from '../../texts';

export const STATUS_POLL_MS = 60_000;

export type NextRun = [string, string | null];

export interface StatusPoll {
  freeSpace: number | null;
  nextRuns: NextRun[];
  connected: boolean;
}

export interface StatusCommands {
  freeSpace(path: string): Promise<unknown>;
  nextScheduleRuns(): Promise<unknown>;
  integrationStatus(): Promise<unknown>;
}

export const emptyPoll = (): StatusPoll => ({ freeSpace: null, nextRuns: [], connected: false });

// The extension was heard lately (its hello or any request of the last ten minutes); a browser
// that is only registered, whose extension never spoke, is not connected.
export function browserConnected(status: unknown): boolean {
  if (!status || typeof status !== 'object') return false;
  return (status as Partial<IntegrationStatus>).extensionConnected === true;
}

const readRuns = (value: unknown): NextRun[] =>
  Array.isArray(value)
    ? value.filter((p): p is NextRun => Array.isArray(p) && typeof p[0] === 'string' && (typeof p[1] === 'string' || p[1] === null))
    : [];

// Polls for the folder until the returned stop runs; an empty folder polls nothing and clears all.
export function startStatusPoll(store: StoreApi<StatusPoll>, folder: string, commands: StatusCommands): () => void {
  if (!folder) {
    store.setState(emptyPoll());
    return () => {};
  }
  let stopped = false;
  const stop = whileShown(() => {
    commands.freeSpace(folder).then(
      (v) => !stopped && store.setState({ freeSpace: typeof v === 'number' ? v : null }),
      () => !stopped && store.setState({ freeSpace: null }),
    );
    commands.nextScheduleRuns().then(
      (v) => !stopped && store.setState({ nextRuns: readRuns(v) }),
      () => !stopped && store.setState({ nextRuns: [] }),
    );
    commands.integrationStatus().then(
      (v) => !stopped && store.setState({ connected: browserConnected(v) }),
      () => !stopped && store.setState({ connected: false }),
    );
  }, STATUS_POLL_MS);
  return () => {
    stopped = true;
    stop();
  };
}

export const createStatusPollStore = () => createStore<StatusPoll>()(() => emptyPoll());

// "{queue} at {time}": the first queue still in the list with a next start (a built-in name
// translated), its hours and minutes.
export function nextStart(runs: readonly NextRun[], queues: readonly { id: string; name: string }[]): { queue: string; time: string } | null {
  for (const [id, when] of runs) {
    if (when === null) continue;
    const queue = queues.find((q) => q.id === id);
    if (queue) return { queue: translatedName(queue.name), time: when.slice(-5) };
  }
  return null;
}
