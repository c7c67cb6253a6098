// A window's UI store: the chrome's state (the details pane, column widths, the status chip, the
// open sheet, dialog and menu, the search box's focus requests, a drag over the window). The pane's
// state and the widths persist as one JSON object under the local-storage key "nuvex.ui".

import { createStore, useStore } from 'zustand';
import { exposeForTests } from '../bridge/client';
import type { Category } from '../records/generated';

export type MenuEntry =
  | {
      type: 'item';
      label: string;
      icon?: string;
      kbd?: string;
      checked?: boolean;
      disabled?: boolean;
      danger?: boolean;
      submenu?: MenuEntry[];
      run?: () => void;
    }
  | { type: 'separator' }
  | { type: 'heading'; label: string };

// `origin`: where the menu's opening ripple starts, when not from the last press.
export type MenuAt = { x: number; y: number; minWidth?: number; origin?: { x: number; y: number } };
export type OpenMenu = { entries: MenuEntry[]; at: MenuAt };

export type Sheet =
  | { kind: 'account' }
  | { kind: 'settings'; section?: string }
  | { kind: 'scheduler'; queueId?: string }
  | { kind: 'grabber'; projectId?: string }
  | { kind: 'whatsnew' };

export type Dialog =
  | { kind: 'properties'; id: string }
  | { kind: 'delete'; ids: string[]; trash: boolean; withFiles?: boolean }
  | { kind: 'speedLimit'; ids: string[] }
  | { kind: 'refreshUrl'; id: string }
  | { kind: 'category'; category?: Category }
  | { kind: 'batch' };

export type Chip = 'all' | 'active' | 'queued' | 'completed' | 'failed';

type Persisted = { bottomOpen: boolean; bottomTab: string; bottomHeight: number; widths: Record<string, number> };

export interface UiData extends Persisted {
  filter: Chip;
  sheet: Sheet | null;
  dialog: Dialog | null;
  menu: OpenMenu | null;
  searchFocus: number;
  dragOver: boolean;
  pane: 'downloads' | 'relay';
}

export interface UiStore extends UiData {
  setFilter(filter: Chip): void;
  setWidth(key: string, width: number): void;
  setBottom(change: Partial<Pick<Persisted, 'bottomOpen' | 'bottomTab' | 'bottomHeight'>>): void;
  openSheet(sheet: Sheet | null): void;
  openDialog(dialog: Dialog | null): void;
  openMenu(entries: MenuEntry[], at: MenuAt): void;
  closeMenu(): void;
  focusSearch(): void;
  setDragOver(over: boolean): void;
  setPane(pane: UiData['pane']): void;
}

export const uiStorageKey = 'nuvex.ui';

const defaults = (): Persisted => ({ bottomOpen: true, bottomTab: 'connections', bottomHeight: 248, widths: {} });

// The stored fields that read well, each over its default.
export function readPersisted(text: string | null): Persisted {
  const out = defaults();
  let stored: unknown;
  try {
    stored = text === null ? null : JSON.parse(text);
  } catch {
    return out;
  }
  if (!stored || typeof stored !== 'object') return out;
  const s = stored as Record<string, unknown>;
  if (typeof s.bottomOpen === 'boolean') out.bottomOpen = s.bottomOpen;
  if (s.bottomTab === 'connections' || s.bottomTab === 'speed' || s.bottomTab === 'info') out.bottomTab = s.bottomTab;
  if (typeof s.bottomHeight === 'number' && Number.isFinite(s.bottomHeight)) out.bottomHeight = s.bottomHeight;
  if (s.widths && typeof s.widths === 'object' && !Array.isArray(s.widths)) {
    for (const [key, width] of Object.entries(s.widths as Record<string, unknown>)) {
      if (typeof width === 'number' && Number.isFinite(width)) out.widths[key] = width;
    }
  }
  return out;
}

function load(): Persisted {
  try {
    return readPersisted(window.localStorage.getItem(uiStorageKey));
  } catch {
    return defaults();
  }
}

function persist(data: Persisted): void {
  try {
    const { bottomOpen, bottomTab, bottomHeight, widths } = data;
    window.localStorage.setItem(uiStorageKey, JSON.stringify({ bottomOpen, bottomTab, bottomHeight, widths }));
  } catch {
    // A full or refused storage keeps the values for this page only.
  }
}

export function createUiStore() {
  return createStore<UiStore>()((set, get) => {
    const setPersisted = (change: Partial<Persisted>) => {
      set(change);
      persist(get());
    };
    return {
      ...load(),
      filter: 'all',
      sheet: null,
      dialog: null,
      menu: null,
      searchFocus: 0,
      dragOver: false,
      pane: 'downloads',
      setFilter: (filter) => set({ filter }),
      setWidth: (key, width) => setPersisted({ widths: { ...get().widths, [key]: Math.round(width) } }),
      setBottom: (change) => setPersisted(change),
      openSheet: (sheet) => set(sheet ? { sheet, menu: null } : { sheet }),
      openDialog: (dialog) => set(dialog ? { dialog, menu: null } : { dialog }),
      openMenu: (entries, at) => set({ menu: { entries, at } }),
      closeMenu: () => set({ menu: null }),
      focusSearch: () => set({ searchFocus: get().searchFocus + 1 }),
      setPane: (pane) => set({ pane }),
      setDragOver: (dragOver) => {
        if (get().dragOver !== dragOver) set({ dragOver });
      },
    };
  });
}

// This window's store.
export const uiStore = createUiStore();
exposeForTests('__vanduUiStore', uiStore);

export const useUiStore = <T>(selector: (s: UiStore) => T): T => useStore(uiStore, selector);
