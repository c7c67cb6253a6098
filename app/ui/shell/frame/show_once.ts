// Shows the native window once, after two animation frames or after 120 ms, whichever comes first.

import { after } from '../clock';

export function showAfterFirstFrames(show: () => void, fallbackMs = 120): () => void {
  let done = false;
  let frame = 0;
  const once = () => {
    if (done) return;
    done = true;
    cancel();
    show();
  };
  const cancelTimer = after(fallbackMs, once);
  frame = requestAnimationFrame(() => {
    frame = requestAnimationFrame(once);
  });
  function cancel() {
    cancelTimer();
    cancelAnimationFrame(frame);
  }
  return () => {
    done = true;
    cancel();
  };
}
