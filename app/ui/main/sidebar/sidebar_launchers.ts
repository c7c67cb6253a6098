// The sidebar's entries that open something other than a list view, under their headings. A
// heading shows only while entries stand under it; an entry joins its section as one row here.

import type { ComponentType } from 'react';
import type { UiData } from '../../shell/stores/ui_store';
import { markText } from '../../texts';
import { openModelWindow } from '../actions/open_views';
import { RelayLinkDot } from '../relay/RelayLinkDot';
import { selectedConvertiblePaths } from '../../shell/media/item_paths';
import { openToolsWindow } from '../../shell/media/quick_convert';
import { itemStore } from '../../shell/stores/item_store';
import { uiStore } from '../../shell/stores/ui_store';

export interface Launcher {
  key: string;
  label: string;
  icon: string;
  // The hover text while the sidebar is expanded; collapsed, the label is the tooltip.
  hint?: string;
  run(): void;
  // Marks the entry current, for an entry that shows a pane of the main window.
  current?(pane: UiData['pane']): boolean;
  // Drawn where a view entry shows its count.
  Badge?: ComponentType;
}

export interface LauncherSection {
  heading: string;
  entries: readonly Launcher[];
}

export const LAUNCHER_SECTIONS: readonly LauncherSection[] = [
  {
    heading: markText('Devices'),
    entries: [
      { key: 'relay', label: markText('Phone Relay'), icon: 'bolt', run: () => uiStore.getState().setPane('relay'), current: (pane) => pane === 'relay', Badge: RelayLinkDot },
    ],
  },
  {
    heading: markText('Tools'),
    entries: [
      { key: 'convert', label: markText('Convert'), icon: 'convert', run: () => void openToolsWindow({ tab: 'convert', paths: selectedConvertiblePaths(itemStore.getState()) }) },
      { key: 'shrink', label: markText('Make smaller'), icon: 'shrink', run: () => void openToolsWindow({ tab: 'shrink', paths: selectedConvertiblePaths(itemStore.getState()) }) },
      { key: 'models', label: markText('AI models'), icon: 'model', hint: markText('Download a model from Hugging Face'), run: openModelWindow },
    ],
  },
];
