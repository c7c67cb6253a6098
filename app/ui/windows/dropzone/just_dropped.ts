// The drop zone's check after a drop: on for 900 ms from the first drop; a drop meanwhile does
// not extend it.

import { after } from '../../shell/clock';

export const JUST_DROPPED_MS = 900;

export function createJustDropped(onChange: (on: boolean) => void) {
  let cancel: (() => void) | null = null;
  return {
    dropped(): void {
      if (cancel) return;
      onChange(true);
      cancel = after(JUST_DROPPED_MS, () => {
        cancel = null;
        onChange(false);
      });
    },
    stop(): void {
      cancel?.();
      cancel = null;
    },
  };
}
