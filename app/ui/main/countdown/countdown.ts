// The post-queue countdown's arithmetic and texts: the seconds left, when the banner goes, and
// the icon and text of each finish action.

import { markText } from '../../texts';

// The banner's tick, and how long past the deadline it stays (the back end has acted by then).
export const TICK_MS = 250;
export const CLEAR_AFTER_MS = 1500;

// Whole seconds to the deadline, rounded up, never below 0.
export const remainingSeconds = (deadline: number, nowMs: number): number =>
  Math.max(0, Math.ceil((deadline - nowMs) / 1000));

export const isOver = (deadline: number, nowMs: number): boolean => nowMs - deadline > CLEAR_AFTER_MS;

type Look = { icon: string; text: string };

const LOOKS: Readonly<Record<string, Look>> = {
  exit: { icon: 'close', text: markText('Vandu will exit in {secs} s') },
  sleep: { icon: 'sleep', text: markText('The computer will sleep in {secs} s') },
  hibernate: { icon: 'sleep', text: markText('The computer will hibernate in {secs} s') },
  shutdown: { icon: 'power', text: markText('The computer will shut down in {secs} s') },
  lock: { icon: 'lock', text: markText('The screen will lock in {secs} s') },
  sound: { icon: 'sound', text: markText('Playing the queue sound in {secs} s') },
  command: { icon: 'external', text: markText('Running the finish command in {secs} s') },
};

const OTHER: Look = { icon: 'info', text: markText('Queue finished in {secs} s') };

// "none" and types this page does not know read "Queue finished in {secs} s".
export const countdownLook = (type: string): Look => (Object.hasOwn(LOOKS, type) ? LOOKS[type]! : OTHER);
