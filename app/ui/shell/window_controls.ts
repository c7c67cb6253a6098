// Control of the page's own native window, through the host's reserved "plugin:window|..." calls.
// The drag-region marker: pressing the primary button on an element marked `data-drag-region`
// (outside any control inside it) starts moving the native window.

import { invoke, onAppEvent } from './bridge/client';
import { windowCommands, windowResizedEvent } from './bridge/host_commands';

const quiet = (cmd: string, args: object = {}): Promise<void> => invoke(cmd, args).then(() => undefined, () => undefined);

// Shows the window, then focuses it.
export const show = (): Promise<void> => quiet(windowCommands.show);
export const hide = (): Promise<void> => quiet(windowCommands.hide);
// Closes the window labelled "main" (the program stays) and destroys any other window.
export const close = (): Promise<void> => quiet(windowCommands.close);
export const minimize = (): Promise<void> => quiet(windowCommands.minimize);
export const toggleMaximize = (): Promise<void> => quiet(windowCommands.toggleMaximize);
export const setAlwaysOnTop = (enabled: boolean): Promise<void> => quiet(windowCommands.setAlwaysOnTop, { enabled });
export const startDragging = (): Promise<void> => quiet(windowCommands.startDragging);

// False when it cannot be told.
export const isMaximized = (): Promise<boolean> =>
  invoke<unknown>(windowCommands.isMaximized).then((v) => v === true, () => false);

// Calls back after every change of the window's size (the page's own resize and the host's notice);
// returns the unsubscribe function.
export function onResized(callback: () => void): () => void {
  let unlisten: (() => void) | null = null;
  let ended = false;
  window.addEventListener('resize', callback);
  void onAppEvent(windowResizedEvent, () => callback()).then(
    (off) => (ended ? off() : (unlisten = off)),
    () => {},
  );
  return () => {
    ended = true;
    window.removeEventListener('resize', callback);
    unlisten?.();
  };
}

// The marker that makes an element drag the window.
export const dragRegion = { 'data-drag-region': '' } as const;

const noDrag = 'button, a, input, select, textarea, [contenteditable], [role="button"], [data-no-drag]';

// Whether a press on the target starts a window move.
export function startsDrag(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  const region = target.closest('[data-drag-region]');
  if (!region) return false;
  const control = target.closest(noDrag);
  return control === null || !region.contains(control);
}

let dragInstalled = false;

// Once per page: a primary-button press on a drag region asks the host to move the window.
export function installDragRegions(doc: Document = document): void {
  if (dragInstalled) return;
  dragInstalled = true;
  doc.addEventListener('pointerdown', (e) => {
    if (e.button === 0 && e.detail < 2 && startsDrag(e.target)) void startDragging();
  });
}
