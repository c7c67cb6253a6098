// The relay store and speed sampler of this window, created with the window.
import type { RelayBackend } from './relay_backend';
import { createSpeed, type Speed } from './speed';
import { itemStore } from '../stores/item_store';
import { exposeForTests } from '../bridge/client';

// The back end answers `relay_snapshot` and `relay_command` with a failure until the relay
// service is built; the store then shows the relay as unavailable and polls slowly.
const relayCommands: RelayBackend = {
  snapshot: () => Promise.reject(new Error('relay_snapshot is not available in this build')),
  command: () => Promise.reject(new Error('relay_command is not available in this build')),
};

export const windowSpeed: Speed = createSpeed({
  backend: relayCommands,
  // The window's own item store: its progress map and items.
  readProgress: () => itemStore.getState(),
  watchProgress: (changed) => itemStore.subscribe(changed),
});

// Scenarios on the mock give the relay store a snapshot the back end cannot give yet.
exposeForTests('__vanduRelayStore', windowSpeed.relay.store);
