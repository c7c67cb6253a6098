// Work that waits for the view's first painted frames, with a timer standing in for them: a view
// that is not showing (a hidden window's web view) runs no animation frames at all, so a page that
// shows its own window must never wait on a frame alone.

import { after } from '../clock';

// Runs `run` once, after `frames` animation frames or after `fallbackMs`, whichever comes first;
// returns the cancel function.
export function afterFramesOrTime(frames: number, fallbackMs: number, run: () => void): () => void {
  let done = false;
  let frame = 0;
  const once = () => {
    if (done) return;
    done = true;
    cancel();
    run();
  };
  const cancelTimer = after(fallbackMs, once);
  const nextFrame = (left: number) => {
    frame = requestAnimationFrame(() => (left <= 1 ? once() : nextFrame(left - 1)));
  };
  if (typeof requestAnimationFrame === 'function') nextFrame(Math.max(1, frames));
  function cancel() {
    cancelTimer();
    if (frame && typeof cancelAnimationFrame === 'function') cancelAnimationFrame(frame);
  }
  return () => {
    done = true;
    cancel();
  };
}

// Shows the native window once, after two animation frames or after 120 ms, whichever comes first.
export function showAfterFirstFrames(show: () => void, fallbackMs = 120): () => void {
  return afterFramesOrTime(2, fallbackMs, show);
}
