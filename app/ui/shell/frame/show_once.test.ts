import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { afterFramesOrTime, showAfterFirstFrames } from './show_once';

// Animation frames the test runs by hand; a hidden view's never come.
let frames: Array<() => void> = [];
const runFrame = () => {
  const due = frames;
  frames = [];
  for (const f of due) f();
};

beforeEach(() => {
  vi.useFakeTimers();
  frames = [];
  vi.stubGlobal('requestAnimationFrame', (f: () => void) => frames.push(f));
  vi.stubGlobal('cancelAnimationFrame', () => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('work that waits for frames', () => {
  test('runs after its frames when the view paints, once', () => {
    const run = vi.fn();
    afterFramesOrTime(2, 100, run);
    runFrame();
    expect(run).not.toHaveBeenCalled();
    runFrame();
    expect(run).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(200);
    expect(run).toHaveBeenCalledTimes(1);
  });

  test('runs on its timer in a view that runs no frames (a hidden window)', () => {
    const run = vi.fn();
    afterFramesOrTime(1, 50, run);
    vi.advanceTimersByTime(49);
    expect(run).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(run).toHaveBeenCalledTimes(1);
    runFrame();
    expect(run).toHaveBeenCalledTimes(1);
  });

  test('cancelled, runs neither way', () => {
    const run = vi.fn();
    const cancel = afterFramesOrTime(1, 50, run);
    cancel();
    runFrame();
    vi.advanceTimersByTime(100);
    expect(run).not.toHaveBeenCalled();
    const show = vi.fn();
    showAfterFirstFrames(show)();
    vi.advanceTimersByTime(200);
    expect(show).not.toHaveBeenCalled();
  });
});
