// The window's live speed: one 250 ms ticker shared by every holder, writing its state only
// when a value changed, so an idle window does no rendering work.
import { createStore, type StoreApi } from 'zustand/vanilla';
import type { Relay } from './relay_store';
import { START_SPEEDS, sameSpeeds, speedStep, type ProgressSource, type SpeedState, type StepMemory } from './speed_step';

export const SAMPLE_EVERY_MS = 250;

export interface SpeedSampler {
  store: StoreApi<SpeedState>;
  /** Runs the ticker until the returned function is called (shared by all holders). */
  hold(): () => void;
  /** One step now. */
  step(): void;
}

export function createSpeedSampler(relay: Relay, readProgress: () => ProgressSource): SpeedSampler {
  const store = createStore<SpeedState>(() => START_SPEEDS);
  let memory: StepMemory = { lastStepAt: null, zeroSince: null };
  let holders = 0;
  let ticker: ReturnType<typeof setInterval> | null = null;

  function step(): void {
    const { snap, receivedAt } = relay.store.getState();
    const next = speedStep(store.getState(), memory, readProgress(), { snap, receivedAt }, relay.now());
    memory = next.memory;
    if (!sameSpeeds(store.getState(), next.state)) store.setState(next.state, true);
  }

  function hold(): () => void {
    holders += 1;
    if (ticker === null) ticker = setInterval(step, SAMPLE_EVERY_MS);
    let released = false;
    return () => {
      if (released) return;
      released = true;
      holders -= 1;
      if (holders === 0 && ticker !== null) {
        clearInterval(ticker);
        ticker = null;
      }
    };
  }

  return { store, hold, step };
}
