// The pulse window's size and visibility: sized to its cards through `place_pulse` (only when the
// wanted size differs from the window's by 2 physical px or more), shown once sized, hidden when no
// card is left and closed after a quiet 90 s while nothing is active. A newer step cancels an older.

import { after } from '../../shell/clock';
import { CLOSE_AFTER_MS } from './pulse_cards';

export interface PulseWindowOps {
  show(): Promise<void>;
  hide(): Promise<void>;
  close(): Promise<void>;
  outerSize(): Promise<{ width: number; height: number } | null>;
  scaleFactor(): Promise<number>;
  place(height: number, width: number): Promise<unknown>;
  anyActive(): boolean;
  nextFrame(run: () => void): () => void;
}

export const STRIP_WIDTH = 440;
const PLACE_SLACK_PX = 2;

// Whether a wanted logical size is far enough from the window's physical one to resize it.
export function needsPlace(want: { width: number; height: number }, outer: { width: number; height: number } | null, scale: number): boolean {
  if (!outer) return true;
  return Math.abs(Math.round(want.height * scale) - outer.height) >= PLACE_SLACK_PX
    || Math.abs(Math.round(want.width * scale) - outer.width) >= PLACE_SLACK_PX;
}

export function createPulseWindowing(ops: PulseWindowOps) {
  let shown = false;
  let step = 0;
  let cancelClose: (() => void) | null = null;
  let cancelFrame: (() => void) | null = null;

  return {
    // `measure` gives the wanted logical size; null means no card is shown.
    update(measure: (() => { width: number; height: number }) | null): void {
      const mine = ++step;
      cancelClose?.();
      cancelClose = null;
      cancelFrame?.();
      cancelFrame = null;
      if (measure === null) {
        if (shown) {
          shown = false;
          void ops.hide();
        }
        cancelClose = after(CLOSE_AFTER_MS, () => {
          cancelClose = null;
          if (mine === step && !ops.anyActive()) void ops.close();
        });
        return;
      }
      cancelFrame = ops.nextFrame(() => {
        cancelFrame = null;
        void (async () => {
          try {
            const want = measure();
            const [outer, scale] = await Promise.all([ops.outerSize(), ops.scaleFactor()]);
            if (mine !== step) return;
            if (needsPlace(want, outer, scale || 1)) await ops.place(want.height, want.width);
            if (mine !== step || shown) return;
            shown = true;
            await ops.show();
          } catch {
            // a failed step changes nothing
          }
        })();
      });
    },
    stop(): void {
      step++;
      cancelClose?.();
      cancelFrame?.();
    },
  };
}
