// Bars and rings move to a new value with a short transition (a glide) only over a step the eye
// sees: a step under `GLIDE_STEP_PCT` is drawn at once. At a download's usual pace each progress
// event moves a bar by a fraction of a pixel, and a transition over it shows nothing, yet keeps
// the page drawing frames between the events (in software rendering, each a repaint). Where the
// window is drawn in software (`gfx-software` on the root) no step glides: a glide there is a
// repaint of the bar at every frame of its transition, and downloads paced by a server's rate
// limit step by about one percent each second, so every bar of the list and the pulse window
// glided each second.

import { useRef } from 'react';
import { drawnInSoftware } from './graphics/software';

/**
 * The least step, in percent of the bar or ring, that glides: about one and a half pixels of the
 * list's bar and of the pulse ring. Downloads that arrive in bursts (a server's rate limit) make
 * steps of half a percent often, and at 0.5 the pulse window drew its glides most of the time.
 */
export const GLIDE_STEP_PCT = 1;

/** Whether a move from `from` to `to` percent glides. */
export const glides = (from: number, to: number): boolean =>
  Math.abs(to - from) >= GLIDE_STEP_PCT && !drawnInSoftware();

/** Whether the last change of `pct` glides; kept until `pct` changes again. */
export function useGlide(pct: number): boolean {
  const last = useRef({ pct, glide: false });
  if (last.current.pct !== pct) last.current = { pct, glide: glides(last.current.pct, pct) };
  return last.current.glide;
}
