// Where the window is drawn in software, it takes the newest progress event once a second
// (`SOFTWARE_REFRESH_MS`): the core sends one four times a second, and each
// lays out and repaints every row, card and bar that moved, on the CPU there. An event of any
// other kind keeps its place: a held progress event is applied before it. Progress events carry
// every running download's entry, so the newest one held stands for those it replaced.

import { after, now, type Clock } from '../clock';
import { SOFTWARE_REFRESH_MS } from '../graphics/software';
import type { CoreEvent } from '../records/generated';

const pagesClock: Clock = { now, after };

/** Hands `apply` the events given to `take`, progress events paced while `paced()` says so. */
export function createProgressPace(apply: (event: CoreEvent) => void, paced: () => boolean, clock: Clock = pagesClock) {
  let held: CoreEvent | null = null;
  let cancel: (() => void) | null = null;
  let last = -Infinity;

  const flush = () => {
    cancel?.();
    cancel = null;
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
    else if (cancel === null) cancel = clock.after(wait, flush);
  };

  return { take };
}
