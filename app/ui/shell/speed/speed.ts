// A window's relay store and speed sampler together, as the views reach them.
import type { RelayBackend } from './relay_backend';
import { relayItemSplitOf, type SpeedSplitValues } from './relay_item_split';
import { createRelay, type Relay } from './relay_store';
import { createSpeedSampler, type SpeedSampler } from './speed_sampler';
import type { ProgressSource } from './speed_step';

export interface Speed {
  relay: Relay;
  sampler: SpeedSampler;
  /** One item's relay split now, or null (stale snapshot, no live relay download). */
  relayItemSplit(itemId: string): SpeedSplitValues | null;
}

export interface SpeedSources {
  backend: RelayBackend;
  /** The item store's progress map and items, read on every sampler step. */
  readProgress: () => ProgressSource;
  /** Calls `changed` on every change of the progress until the returned function runs; with it
   *  the sampler's ticker rests while nothing moves. */
  watchProgress?: (changed: () => void) => () => void;
  now?: () => number;
}

export function createSpeed(sources: SpeedSources): Speed {
  const relay = createRelay(sources.backend, sources.now);
  return {
    relay,
    sampler: createSpeedSampler(relay, sources.readProgress, sources.watchProgress),
    relayItemSplit(itemId) {
      const { snap, receivedAt } = relay.store.getState();
      return relayItemSplitOf(snap, receivedAt, relay.now(), itemId);
    },
  };
}
