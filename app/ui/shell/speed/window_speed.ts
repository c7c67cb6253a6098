// The relay store and speed sampler of this window, created with the window.
import type { RelayBackend } from './relay_backend';
import { createSpeed, type Speed } from './speed';
import { itemStore } from '../stores/item_store';
import { exposeForTests } from '../bridge/client';
import { relayCommand, relaySnapshot } from '../bridge/commands';

// The back end's relay: its status (`relay_snapshot`) and its one command (`relay_command`).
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

// Scenarios on the mock give the relay store a snapshot of their own.
exposeForTests('__vanduRelayStore', windowSpeed.relay.store);
