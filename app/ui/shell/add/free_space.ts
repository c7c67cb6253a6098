// The free-space check of the add windows: every change of the folder drops the pending check;
// a non-empty folder is asked about 250 ms after its last change.

import { after } from '../clock';

export const freeSpaceDelayMs = 250;

// Free bytes, or null when unknown.
export type FreeSpace = number | null;

export interface FreeSpaceCheck {
  // The folder value changed.
  change(folder: string): void;
  // Drops the pending check and any answer still to come (the window closes).
  dispose(): void;
}

// `ask` is the `free_space` command; `known` receives each answer (a failure or a non-number is
// unknown). Only the newest call's answer counts: an answer for a folder since left is dropped.
export function freeSpaceCheck(
  ask: (path: string) => Promise<unknown>,
  known: (free: FreeSpace) => void,
  timer: typeof after = after,
): FreeSpaceCheck {
  let cancel: (() => void) | undefined;
  let asked = 0;
  let disposed = false;
  const drop = () => {
    cancel?.();
    cancel = undefined;
  };
  return {
    change(folder) {
      drop();
      if (folder === '' || disposed) return;
      cancel = timer(freeSpaceDelayMs, () => {
        cancel = undefined;
        const call = ++asked;
        const settle = (free: FreeSpace) => {
          if (call === asked && !disposed) known(free);
        };
        ask(folder).then(
          (free) => settle(typeof free === 'number' && Number.isFinite(free) ? free : null),
          () => settle(null),
        );
      });
    },
    dispose() {
      disposed = true;
      drop();
    },
  };
}

// Whether the free space keeps the download from starting now: only when both sizes are known
// and the free space is smaller (equal sizes fit).
export function lacksSpace(needed: number | null | undefined, free: FreeSpace): boolean {
  return typeof needed === 'number' && free !== null && free < needed;
}
