// The main window's keyboard shortcuts, window-wide; none while a sheet, dialog or menu is open.

import type { StoreApi } from 'zustand';
import type { ItemStore } from '../../shell/stores/item_store';
import type { UiStore } from '../../shell/stores/ui_store';
import { shownIds } from '../list/list_model';
import type { ItemActions } from './item_actions';

export interface ShortcutDeps {
  items: StoreApi<ItemStore>;
  ui: StoreApi<UiStore>;
  actions: ItemActions;
  mac: boolean;
}

const nonTextInputs = new Set(['button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio', 'range', 'reset', 'submit']);

/** An input, text area or editable element receiving typed keys. */
export function typesText(target: EventTarget | null): boolean {
  if (target instanceof HTMLInputElement) return !nonTextInputs.has(target.type);
  if (target instanceof HTMLTextAreaElement) return true;
  return target instanceof HTMLElement && target.isContentEditable;
}

/** Runs the shortcut of a key press; whether it was one. */
export function runShortcut(event: KeyboardEvent, deps: ShortcutDeps): boolean {
  const ui = deps.ui.getState();
  if (ui.sheet || ui.dialog || ui.menu) return false;
  const ctrl = event.ctrlKey || event.metaKey;
  const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
  const { selection } = deps.items.getState();
  const last = selection[selection.length - 1];
  if (ctrl && event.shiftKey && key === 'm') void deps.actions.toggleMini();
  else if (ctrl && !event.shiftKey && key === 'n') void deps.actions.openAddUrl();
  else if (ctrl && (key === 'k' || key === 'f')) ui.focusSearch();
  else if (ctrl && key === ',') ui.openSheet({ kind: 'settings' });
  else if (ctrl && key === 'l') void deps.actions.toggleLimiter();
  else if (key === 'F2' && last !== undefined) ui.openDialog({ kind: 'properties', id: last });
  else if (typesText(event.target)) return false;
  else if (ctrl && key === 'a') {
    const ids = shownIds(deps.items.getState(), ui.filter);
    deps.items.getState().select(ids);
  } else if (key === 'Delete' && selection.length > 0) void deps.actions.requestDelete(selection, event.shiftKey);
  else if (deps.mac && event.metaKey && key === 'Backspace' && selection.length > 0) void deps.actions.requestDelete(selection);
  else if (deps.mac && event.metaKey && key === 'i' && last !== undefined) ui.openDialog({ kind: 'properties', id: last });
  else return false;
  event.preventDefault();
  return true;
}

/** Installs the shortcuts on the window; the returned function removes them. */
export function installShortcuts(deps: ShortcutDeps): () => void {
  const onKey = (event: KeyboardEvent) => {
    if (!event.defaultPrevented) runShortcut(event, deps);
  };
  window.addEventListener('keydown', onKey);
  return () => window.removeEventListener('keydown', onKey);
}
