// The window's live speed: one 250 ms ticker shared by every holder, writing its state only
// when a value changed, so an idle window does no rendering work. Given a watch of the progress,
// the ticker also stops once a step changes nothing with every figure at rest (no speed, no peak,
// no relay download), and starts again at the next change of the progress or the relay.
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

const atRest = (s: SpeedState): boolean =>
  s.raw.combined === 0 && !s.relay && s.active === 0 && (s.combined ?? 0) === 0 && s.peak === 0;

export function createSpeedSampler(
  relay: Relay,
  readProgress: () => ProgressSource,
  watchProgress?: (changed: () => void) => () => void,
): SpeedSampler {
  const store = createStore<SpeedState>(() => START_SPEEDS);
  let memory: StepMemory = { lastStepAt: null, zeroSince: null };
  let holders = 0;
  let ticker: ReturnType<typeof setInterval> | null = null;
  let unwatch: (() => void) | null = null;

  const stopTicker = () => {
    if (ticker !== null) clearInterval(ticker);
    ticker = null;
  };

  function step(): void {
    const { snap, receivedAt } = relay.store.getState();
    const next = speedStep(store.getState(), memory, readProgress(), { snap, receivedAt }, relay.now());
    memory = next.memory;
    if (!sameSpeeds(store.getState(), next.state)) store.setState(next.state, true);
    else if (unwatch && atRest(next.state)) stopTicker();
  }

  // A change of the progress or the relay while held: the ticker runs again.
  const wake = () => {
    if (holders > 0 && ticker === null) {
      memory = { ...memory, lastStepAt: relay.now() - SAMPLE_EVERY_MS };
      ticker = setInterval(step, SAMPLE_EVERY_MS);
    }
  };

  function hold(): () => void {
    holders += 1;
    if (ticker === null) ticker = setInterval(step, SAMPLE_EVERY_MS);
    if (watchProgress && !unwatch) {
      const unwatchProgress = watchProgress(wake);
      const unwatchRelay = relay.store.subscribe(wake);
      unwatch = () => {
        unwatchProgress();
        unwatchRelay();
      };
    }
    let released = false;
    return () => {
      if (released) return;
      released = true;
      holders -= 1;
      if (holders === 0) {
        stopTicker();
        unwatch?.();
        unwatch = null;
      }
    };
  }

  return { store, hold, step };
}
