// Where the window is drawn in software, it takes the newest progress event once a second
// (`SOFTWARE_REFRESH_MS`): the core sends one four times a second, and each
// lays out and repaints every row, card and bar that moved, on the CPU there. An event of any
// other kind keeps its place: a held progress event is applied before it. Progress events carry
// every running download's entry, so the newest one held stands for those it replaced.

import { SOFTWARE_REFRESH_MS } from '../graphics/software';
import type { CoreEvent } from '../records/generated';

export type PaceClock = {
  now(): number;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
};

const realClock: PaceClock = {
  now: () => performance.now(),
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/** Hands `apply` the events given to `take`, progress events paced while `paced()` says so. */
export function createProgressPace(apply: (event: CoreEvent) => void, paced: () => boolean, clock: PaceClock = realClock) {
  let held: CoreEvent | null = null;
  let timer: unknown = null;
  let last = -Infinity;

  const flush = () => {
    if (timer !== null) clock.clearTimeout(timer);
    timer = null;
    if (!held) return;
    const event = held;
    held = null;
    last = clock.now();
    apply(event);
  };

  const take = (event: CoreEvent) => {
    if (event.type !== 'progress' || !paced()) {
      flush();
      if (event.type === 'progress') last = -Infinity;
      apply(event);
      return;
    }
    held = event;
    const wait = last + SOFTWARE_REFRESH_MS - clock.now();
    if (wait <= 0) flush();
    else if (timer === null) timer = clock.setTimeout(flush, wait);
  };

  return { take, flush };
}
