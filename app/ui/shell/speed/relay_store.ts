// The window's copy of the relay status, its refresh, the command runner and the poll loop.
import { createStore, type StoreApi } from 'zustand/vanilla';
import { errorText, type RelayBackend } from './relay_backend';
import {
  isAvailable, liveDownloads, normaliseSnapshot, RELAY_CHECKING, RELAY_NOT_BUILT, unavailableSnapshot,
  type RelayDownload, type RelaySnapshot,
} from './relay_snapshot';

export interface RelayState {
  snap: RelaySnapshot;
  /** Epoch ms of the last fetch; 0 before the first. */
  receivedAt: number;
  /** The command in flight. */
  busy: string | null;
  lastError: string | null;
}

/** The commands the pages send. */
export type RelayCommand =
  | 'enable' | 'disable' | 'pause' | 'resume' | 'approve_pairing' | 'reject_pairing' | 'disconnect'
  | 'acknowledge_same_network';

export const POLL_UNAVAILABLE_MS = 3000;
export const POLL_BUSY_MS = 500;
export const POLL_IDLE_MS = 1500;

/** The wait before the next snapshot: slow while unavailable, fast while something moves. */
export function pollDelay(snap: RelaySnapshot, fastSubscriber: boolean): number {
  if (!isAvailable(snap)) return POLL_UNAVAILABLE_MS;
  if (fastSubscriber || snap.link === 'pairing' || snap.link === 'connecting' || liveDownloads(snap).length > 0) {
    return POLL_BUSY_MS;
  }
  return POLL_IDLE_MS;
}

export interface Relay {
  store: StoreApi<RelayState>;
  refreshRelay(): Promise<void>;
  runRelayCommand(command: RelayCommand | string): Promise<void>;
  relayDownloadsFor(itemId: string): RelayDownload[];
  /** Counts the caller as a subscriber (and a fast one) until the returned function is called. */
  subscribePolling(fast: boolean): () => void;
  now(): number;
}

export function createRelay(backend: RelayBackend, now: () => number = Date.now): Relay {
  const store = createStore<RelayState>(() => ({
    snap: unavailableSnapshot(RELAY_CHECKING),
    receivedAt: 0,
    busy: null,
    lastError: null,
  }));

  async function refreshRelay(): Promise<void> {
    let snap: RelaySnapshot;
    try {
      snap = normaliseSnapshot(await backend.snapshot());
    } catch {
      snap = unavailableSnapshot(RELAY_NOT_BUILT);
    }
    store.setState({ snap, receivedAt: now() });
  }

  async function runRelayCommand(command: string): Promise<void> {
    store.setState({ busy: command, lastError: null });
    try {
      await backend.command(command);
      await refreshRelay();
    } catch (error) {
      store.setState({ lastError: errorText(error) });
    } finally {
      store.setState({ busy: null });
    }
  }

  // The poll loop: one cycle at a time, each scheduling the next when it ends.
  let subscribers = 0;
  let fastSubscribers = 0;
  let cycleRunning = false;
  let timer: ReturnType<typeof setTimeout> | null = null;

  async function cycle(): Promise<void> {
    timer = null;
    cycleRunning = true;
    try {
      await refreshRelay();
    } finally {
      cycleRunning = false;
      if (subscribers > 0) timer = setTimeout(() => void cycle(), pollDelay(store.getState().snap, fastSubscribers > 0));
    }
  }

  function subscribePolling(fast: boolean): () => void {
    subscribers += 1;
    if (fast) fastSubscribers += 1;
    if (subscribers === 1 && !cycleRunning && timer === null) void cycle();
    let left = false;
    return () => {
      if (left) return;
      left = true;
      subscribers -= 1;
      if (fast) fastSubscribers -= 1;
      if (subscribers === 0 && timer !== null) {
        clearTimeout(timer);
        timer = null;
      }
    };
  }

  return {
    store,
    refreshRelay,
    runRelayCommand,
    relayDownloadsFor: (itemId) => store.getState().snap.downloads.filter((d) => d.itemId === itemId),
    subscribePolling,
    now,
  };
}
