// The hooks through which views hold the relay polling and the sampler and read their values.
import { createContext, useContext, useEffect, useSyncExternalStore } from 'react';
import { useStore } from 'zustand';
import type { SpeedSplitValues } from './relay_item_split';
import type { RelayDownload } from './relay_snapshot';
import type { RelayState } from './relay_store';
import type { Speed } from './speed';
import type { SpeedState } from './speed_step';
import { usePageShown } from '../page_activity';
import { windowSpeed } from './window_speed';

/** The window's relay and sampler; tests provide their own. */
export const SpeedContext = createContext<Speed>(windowSpeed);

export const useSpeedContext = (): Speed => useContext(SpeedContext);

/** While active and the page is shown, counts the holder as a subscriber of the relay poll loop
 *  (a fast one if asked): a hidden page polls for nobody. */
export function useRelayPolling(active = true, fast = false): void {
  const { relay } = useSpeedContext();
  const shown = usePageShown(); // called on every render: a hook's place may not depend on `active`
  const running = active && shown;
  useEffect(() => (running ? relay.subscribePolling(fast) : undefined), [relay, running, fast]);
}

/** Holds the relay polling and the shared sampler ticker while active and the page is shown (a
 *  hidden page runs neither); reads nothing. */
export function useSpeedSampler(active = true): void {
  const { sampler } = useSpeedContext();
  const shown = usePageShown(); // called on every render: a hook's place may not depend on `active`
  const running = active && shown;
  useRelayPolling(running);
  useEffect(() => (running ? sampler.hold() : undefined), [sampler, running]);
}

/** A value of the smoothed speeds; the reader renders only when it changes. */
export function useSpeed<T>(select: (state: SpeedState) => T): T {
  return useStore(useSpeedContext().sampler.store, select);
}

export function useRelayState<T>(select: (state: RelayState) => T): T {
  return useStore(useSpeedContext().relay.store, select);
}

const NO_DOWNLOADS: RelayDownload[] = [];

/** The relay's downloads of one item. */
export function useRelayDownloads(itemId: string): RelayDownload[] {
  const snap = useRelayState((s) => s.snap);
  const found = snap.downloads.filter((d) => d.itemId === itemId);
  return found.length > 0 ? found : NO_DOWNLOADS;
}

/**
 * One item's relay split, or null. It follows the snapshot, and the sampler's `relay` flag,
 * which drops when the snapshot grows stale.
 */
export function useRelayItemSplit(itemId: string): SpeedSplitValues | null {
  const speed = useSpeedContext();
  useRelayState((s) => s.snap);
  useRelayState((s) => s.receivedAt);
  useSpeed((s) => s.relay);
  return speed.relayItemSplit(itemId);
}

const subscribeToReducedMotion = (onChange: () => void): (() => void) => {
  const query = typeof window !== 'undefined' && window.matchMedia
    ? window.matchMedia('(prefers-reduced-motion: reduce)')
    : null;
  query?.addEventListener('change', onChange);
  return () => query?.removeEventListener('change', onChange);
};

/** The user asked for less motion: the system's wish, or the appearance class on the root. */
export function prefersReducedMotion(): boolean {
  if (typeof document !== 'undefined' && document.documentElement.classList.contains('reduce-motion')) return true;
  return typeof window !== 'undefined' && !!window.matchMedia?.('(prefers-reduced-motion: reduce)').matches;
}

export function useReducedMotion(): boolean {
  return useSyncExternalStore(subscribeToReducedMotion, prefersReducedMotion, () => false);
}
