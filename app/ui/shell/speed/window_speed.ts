// The relay store and speed sampler of this window, created with the window.
import type { RelayBackend } from './relay_backend';
import { createSpeed, type Speed } from './speed';
import { itemStore } from '../stores/item_store';
import { exposeForTests } from '../bridge/client';
import { relayCommand, relaySnapshot } from '../bridge/commands/services';

// The back end's relay: `relay_snapshot` and `relay_command`. A back end without the relay
// service refuses both; the store then shows the relay as unavailable and polls slowly.
const relayCommands: RelayBackend = {
  snapshot: () => relaySnapshot(),
  command: (command) => relayCommand(command),
};

export const windowSpeed: Speed = createSpeed({
  backend: relayCommands,
  // The window's own item store: its progress map and items.
  readProgress: () => itemStore.getState(),
  watchProgress: (changed) => itemStore.subscribe(changed),
});

// Scenarios on the mock may hand the relay store a snapshot of their own.
exposeForTests('__vanduRelayStore', windowSpeed.relay.store);
