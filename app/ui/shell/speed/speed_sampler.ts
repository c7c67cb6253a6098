// The window's live speed: one 250 ms ticker shared by every holder, writing its state only
// when a value changed, so an idle window does no rendering work. While progress events come, the
// steps come with them: an event steps when the last step is 200 ms old or more and starts the
// ticker again, which then runs only when no event came for 250 ms.
import { createStore, type StoreApi } from 'zustand/vanilla';
import type { Relay } from './relay_store';
import { START_SPEEDS, sameSpeeds, speedStep, type ProgressSource, type SpeedState, type StepMemory } from './speed_step';

export const SAMPLE_EVERY_MS = 250;
/** A progress event at least this long after the last step steps with it. */
export const EVENT_STEP_AFTER_MS = 200;

/** Calls `changed` whenever the items' progress changes, until the returned function is called. */
export type FollowProgress = (changed: () => void) => () => void;

export interface SpeedSampler {
  store: StoreApi<SpeedState>;
  /** Runs the ticker until the returned function is called (shared by all holders). */
  hold(): () => void;
  /** One step now. */
  step(): void;
}

export function createSpeedSampler(relay: Relay, readProgress: () => ProgressSource, followProgress?: FollowProgress): SpeedSampler {
  const store = createStore<SpeedState>(() => START_SPEEDS);
  let memory: StepMemory = { lastStepAt: null, zeroSince: null };
  let holders = 0;
  let ticker: ReturnType<typeof setTimeout> | null = null;
  let unfollow: (() => void) | null = null;

  function step(): void {
    const { snap, receivedAt } = relay.store.getState();
    const next = speedStep(store.getState(), memory, readProgress(), { snap, receivedAt }, relay.now());
    memory = next.memory;
    if (!sameSpeeds(store.getState(), next.state)) store.setState(next.state, true);
  }

  function tick(): void {
    step();
    ticker = setTimeout(tick, SAMPLE_EVERY_MS);
  }

  function progressChanged(): void {
    if (ticker === null) return;
    clearTimeout(ticker);
    if (memory.lastStepAt === null || relay.now() - memory.lastStepAt >= EVENT_STEP_AFTER_MS) step();
    ticker = setTimeout(tick, SAMPLE_EVERY_MS);
  }

  function hold(): () => void {
    holders += 1;
    if (ticker === null) {
      ticker = setTimeout(tick, SAMPLE_EVERY_MS);
      unfollow = followProgress?.(progressChanged) ?? null;
    }
    let released = false;
    return () => {
      if (released) return;
      released = true;
      holders -= 1;
      if (holders === 0 && ticker !== null) {
        clearTimeout(ticker);
        ticker = null;
        unfollow?.();
        unfollow = null;
      }
    };
  }

  return { store, hold, step };
}
