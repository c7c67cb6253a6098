// Opens the item menu for ids at a point of the window.

import { itemStore } from '../../shell/stores/item_store';
import { uiStore, type MenuAt } from '../../shell/stores/ui_store';
import { itemActions } from './item_actions';
import { itemMenuEntries } from './item_menu';

export function openItemMenu(ids: readonly string[], at: MenuAt): void {
  const entries = itemMenuEntries(ids, itemStore.getState(), itemActions, uiStore.getState());
  if (entries.length > 0) uiStore.getState().openMenu(entries, at);
}
