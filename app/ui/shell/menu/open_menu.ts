// Opens a floating menu at an element (at its left edge, 4 px below it, at least its width wide)
// or at a point of the window (its opening ripple then starts just below the point).

import { uiStore, type MenuEntry } from '../stores/ui_store';

export function openMenu(anchor: Element | { x: number; y: number }, entries: MenuEntry[]): void {
  if (anchor instanceof Element) {
    const r = anchor.getBoundingClientRect();
    uiStore.getState().openMenu(entries, { x: r.left, y: r.bottom + 4, minWidth: r.width });
  } else uiStore.getState().openMenu(entries, { x: anchor.x, y: anchor.y, origin: { x: anchor.x - 2, y: anchor.y + 15 } });
}
