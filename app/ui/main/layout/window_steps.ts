// The main window's own steps: showing the window (unless the back end keeps it hidden), sending
// `remove_deleted_files` on focus at most every 10 s while the setting is on, and the root
// element's `data-os` and `data-maximized`.

import { useEffect } from 'react';
import { mainWindowStartsVisible, removeDeletedFiles } from '../../shell/bridge/commands';
import { now } from '../../shell/clock';
import { showAfterFirstFrames } from '../../shell/frame/show_once';
import { itemStore } from '../../shell/stores/item_store';
import { isMaximized, onResized, show } from '../../shell/window_controls';

export const REMOVE_DELETED_EVERY_MS = 10_000;

// `mac`, `windows` or `linux` from the user agent (WebKitGTK's says Linux or X11).
export function osOf(userAgent: string): 'mac' | 'windows' | 'linux' {
  if (/Mac OS X|Macintosh/i.test(userAgent)) return 'mac';
  if (/Windows/i.test(userAgent)) return 'windows';
  return 'linux';
}

// Shows the window after its first frames unless `main_window_starts_visible` answers false; a
// failing request shows it too.
export function useShownMainWindow(): void {
  useEffect(() => {
    let stop: (() => void) | null = null;
    let ended = false;
    void mainWindowStartsVisible().then(
      (visible) => visible !== false,
      () => true,
    ).then((visible) => {
      if (visible && !ended) stop = showAfterFirstFrames(() => void show());
    });
    return () => {
      ended = true;
      stop?.();
    };
  }, []);
}

// A focus sends `remove_deleted_files` when the setting is on and 10 s passed since the last one.
export function removeDeletedOnFocus(): () => void {
  let last = -Infinity;
  const onFocus = () => {
    const general = itemStore.getState().settings?.general;
    if (general?.removeDeletedFiles !== true) return;
    const at = now();
    if (at - last < REMOVE_DELETED_EVERY_MS) return;
    last = at;
    removeDeletedFiles().catch(() => {});
  };
  window.addEventListener('focus', onFocus);
  return () => window.removeEventListener('focus', onFocus);
}

// `data-os` once, `data-maximized` refreshed on every resize; returns the window's maximized state
// to a listener.
export function followWindowState(onMaximized: (maximized: boolean) => void): () => void {
  const root = document.documentElement;
  root.dataset.os = osOf(navigator.userAgent);
  let seq = 0;
  const refresh = () => {
    const mine = ++seq;
    void isMaximized().then((maximized) => {
      if (mine !== seq) return;
      root.dataset.maximized = String(maximized);
      onMaximized(maximized);
    });
  };
  refresh();
  return onResized(refresh);
}
