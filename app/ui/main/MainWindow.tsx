// The main window: a view picker where the sidebar goes, the toolbar, the title row with its
// chips, the download table, and the layers for menus, sheets, dialogs and the drop overlay; the
// window-wide shortcuts and the toasts about core events. It tells the back end the pages' language.

import { useEffect } from 'react';
import { itemStore } from '../shell/stores/item_store';
import { uiStore } from '../shell/stores/ui_store';
import { markOnce, RenderProbe } from '../shell/render_probe';
import type { ViewProps } from '../shell/views';
import { itemActions } from './actions/item_actions';
import { installShortcuts } from './actions/shortcuts';
import { Toolbar } from './actions/Toolbar';
import { subscribeCoreToasts } from './core_toasts';
import { DropOverlay, useWindowDrop } from './layout/DropOverlay';
import { DialogHost, SheetHost } from './layout/Hosts';
import { MenuLayer } from './layout/MenuLayer';
import { ViewPicker } from './layout/ViewPicker';
import { DownloadTable } from './list/DownloadTable';
import { TitleRow } from './list/TitleRow';
import { useSendUiLanguage } from './ui_language';
import './main.css';

const mac = typeof navigator !== 'undefined' && /Mac/i.test(navigator.platform);

export default function MainWindow({ route }: ViewProps) {
  markOnce('store:filled');
  useEffect(subscribeCoreToasts, []);
  useEffect(() => installShortcuts({ items: itemStore, ui: uiStore, actions: itemActions, mac }), []);
  useWindowDrop();
  useSendUiLanguage();
  return (
    <RenderProbe id="main">
    <div className="main-window" data-view={route.name}>
      <ViewPicker />
      <main className="main-sheet">
        <Toolbar />
        <TitleRow />
        <DownloadTable />
        <footer className="status-bar" data-region="status-bar" />
      </main>
      <DropOverlay />
      <SheetHost />
      <DialogHost />
      <MenuLayer />
    </div>
    </RenderProbe>
  );
}
