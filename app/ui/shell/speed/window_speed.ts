// The relay store and speed sampler of this window, created with the window.
import type { RelayBackend } from './relay_backend';
import { createSpeed, type Speed } from './speed';
import type { ProgressSource } from './speed_step';

// The back end answers `relay_snapshot` and `relay_command` with a failure until the relay
// service is built; the store then shows the relay as unavailable and polls slowly.
const relayCommands: RelayBackend = {
  snapshot: () => Promise.reject(new Error('relay_snapshot is not available in this build')),
  command: () => Promise.reject(new Error('relay_command is not available in this build')),
};

const NO_PROGRESS: ProgressSource = { progress: {}, items: {} };

export const windowSpeed: Speed = createSpeed({
  backend: relayCommands,
  readProgress: () => NO_PROGRESS,
});
