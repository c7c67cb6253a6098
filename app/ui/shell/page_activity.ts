// Whether this page is seen: `shown` while its window is visible (not hidden, minimized or behind
// a closed main window), `focused` while its window has the focus. The engine tells both (the page
// visibility and the window's focus and blur, which the program's web view follows from its GTK
// window). The root element carries `data-activity`: `hidden` while not shown, `unfocused` while
// shown without the focus, absent otherwise, so that the style sheets pause endless animations.
// Polls and tickers that only feed what the page shows run through `whileShown`, so a hidden
// page does no work.

import { createStore, useStore } from 'zustand';
import { after } from './clock';

export type PageActivity = { shown: boolean; focused: boolean };

const shownNow = (): boolean => typeof document === 'undefined' || document.visibilityState !== 'hidden';
const focusedNow = (): boolean => {
  try {
    return typeof document === 'undefined' || document.hasFocus();
  } catch {
    return true;
  }
};

export const pageActivity = createStore<PageActivity>()(() => ({ shown: shownNow(), focused: focusedNow() }));

export function activityMark(activity: PageActivity): 'hidden' | 'unfocused' | null {
  if (!activity.shown) return 'hidden';
  return activity.focused ? null : 'unfocused';
}

function markRoot(activity: PageActivity): void {
  const mark = activityMark(activity);
  const root = document.documentElement;
  if (mark) root.dataset.activity = mark;
  else delete root.dataset.activity;
}

let following = false;

// Follows the page's visibility and its window's focus (idempotent); the page shell starts it
// before the first render.
export function followPageActivity(): void {
  if (following || typeof window === 'undefined') return;
  following = true;
  const take = (change: Partial<PageActivity>) => {
    const next = { ...pageActivity.getState(), ...change };
    if (next.shown !== pageActivity.getState().shown || next.focused !== pageActivity.getState().focused) pageActivity.setState(next);
    markRoot(next);
  };
  take({ shown: shownNow(), focused: focusedNow() });
  document.addEventListener('visibilitychange', () => take({ shown: shownNow() }));
  window.addEventListener('focus', () => take({ focused: true }));
  window.addEventListener('blur', () => take({ focused: false }));
  window.addEventListener('pagehide', () => take({ shown: false }));
  window.addEventListener('pageshow', () => take({ shown: shownNow() }));
}

// Runs `run` at once and then every `everyMs` while the page is shown; while it is hidden no timer
// runs, and showing it again runs `run` at once and starts the interval again. Until the returned
// stop runs.
export function whileShown(run: () => void, everyMs: number): () => void {
  let stopped = false;
  let cancel: (() => void) | null = null;
  const tick = () => {
    cancel = null;
    if (stopped || !pageActivity.getState().shown) return;
    run();
    if (!stopped) cancel = after(everyMs, tick);
  };
  const unsubscribe = pageActivity.subscribe((now, before) => {
    if (stopped || now.shown === before.shown) return;
    cancel?.();
    cancel = null;
    if (now.shown) tick();
  });
  tick();
  return () => {
    stopped = true;
    cancel?.();
    cancel = null;
    unsubscribe();
  };
}

export const usePageShown = (): boolean => useStore(pageActivity, (s) => s.shown);
