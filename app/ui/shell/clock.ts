// The pages' one clock: the time now and timers. Tests run it on fake timers (Vitest) or on the
// page clock (Playwright), which replace the globals these read; `setClock` swaps it outright.

export interface Clock {
  now(): number;
  after(ms: number, run: () => void): () => void;
}

const systemClock: Clock = {
  now: () => Date.now(),
  after: (ms, run) => {
    const timer = setTimeout(run, ms);
    return () => clearTimeout(timer);
  },
};

let current: Clock = systemClock;

export const now = (): number => current.now();
export const after = (ms: number, run: () => void): (() => void) => current.after(ms, run);

// Replaces the clock (null restores the system's).
export function setClock(clock: Clock | null): void {
  current = clock ?? systemClock;
}
