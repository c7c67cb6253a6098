// The main window's sidebar folded or not: kept in local storage under "vandu.sidebar" as
// "collapsed" or "expanded" and shown as the root element's `data-sidebar="collapsed"` (absent
// while expanded, and always absent in the classic style). Every window follows a change made in
// another through the storage event.

import { getInterfaceStyle, subscribeInterfaceStyle } from './interface_style';

export const sidebarKey = 'vandu.sidebar';

const listeners = new Set<(collapsed: boolean) => void>();
let started = false;

function stored(): boolean {
  try {
    return window.localStorage.getItem(sidebarKey) === 'collapsed';
  } catch {
    return false;
  }
}

let collapsed = false;

function mark(): void {
  const root = document.documentElement;
  if (collapsed && getInterfaceStyle() !== 'classic') root.dataset.sidebar = 'collapsed';
  else delete root.dataset.sidebar;
}

function apply(next: boolean): void {
  collapsed = next;
  mark();
  for (const listener of [...listeners]) listener(next);
}

export const isSidebarCollapsed = (): boolean => collapsed;

// Stores the state (a failing write is ignored) and tells every subscriber.
export function setSidebarCollapsed(next: boolean): void {
  try {
    window.localStorage.setItem(sidebarKey, next ? 'collapsed' : 'expanded');
  } catch {
    // This page keeps the state.
  }
  apply(next);
}

export function subscribeSidebarFold(listener: (collapsed: boolean) => void): () => void {
  listeners.add(listener);
  return () => void listeners.delete(listener);
}

// Start-up, before the first render: the stored state, then other windows' changes.
export function startSidebarFold(): void {
  if (started) return;
  started = true;
  apply(stored());
  subscribeInterfaceStyle(mark);
  window.addEventListener('storage', (e) => {
    if (e.key === sidebarKey || e.key === null) apply(stored());
  });
}
