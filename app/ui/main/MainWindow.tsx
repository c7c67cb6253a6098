// The main window: the sidebar, the main sheet (the downloads content or the relay pane) with the
// status bar, and above them the post-queue countdown, the drop overlay, the sheet and dialog
// hosts, the connect banner, the first-run guide, the sign-in prompt and the window caption. Regions of later parts
// keep their places. It shows the window, follows its focus and maximized state,
// installs the shortcuts, the drop handling, the core-event toasts and the what's-new greeting, and tells the back end the
// pages' language.

import { useEffect } from 'react';
import { itemStore, useItemStore } from '../shell/stores/item_store';
import { uiStore, useUiStore } from '../shell/stores/ui_store';
import { markOnce, RenderProbe } from '../shell/render_probe';
import { installDragRegions } from '../shell/window_controls';
import { onMac } from '../shell/os';
import type { ViewProps } from '../shell/views';
import { itemActions } from './actions/item_actions';
import { UpdateBanner } from './updates/UpdateBanner';
import { ConnectBanner } from './browser/ConnectBanner';
import { installShortcuts } from './actions/shortcuts';
import { Toolbar } from './actions/Toolbar';
import { subscribeCoreToasts } from './core_toasts';
import { DropOverlay, useWindowDrop } from './layout/DropOverlay';
import { DialogHost, SheetHost } from './layout/Hosts';
import { mainLayout } from './layout/main_layout';
import { DetailsPane } from './details/DetailsPane';
import { RelayPane } from './relay/RelayPane';
import { SignInPrompt } from './account/SignInPrompt';
import { WindowCaption } from './layout/WindowCaption';
import { removeDeletedOnFocus, useShownMainWindow } from './layout/window_steps';
import { DownloadTable } from './list/DownloadTable';
import { OnboardingGuide } from './onboarding/OnboardingGuide';
import { Sidebar } from './sidebar/Sidebar';
import { StatusBar } from './statusbar/StatusBar';
import { TitleRow } from './list/TitleRow';
import { useSendUiLanguage } from './ui_language';
import { useAnnounceNewVersion } from './whatsnew/announce';
import { QueueCountdown } from './countdown/QueueCountdown';
import { warmFonts } from '../shell/warm_fonts';
import { warmDateFormats } from '../texts';
import { MAIN_TEXT_FACES } from './text_faces';
import './main.css';

/** What the first render would otherwise make cold: the date formatters and the text faces. */
export function warm(): void {
  warmDateFormats();
  void warmFonts(MAIN_TEXT_FACES);
}

const openBrowserSettings = () => uiStore.getState().openSheet({ kind: 'settings', section: 'browser' });

export default function MainWindow({ route }: ViewProps) {
  markOnce('store:filled');
  useShownMainWindow();
  useEffect(removeDeletedOnFocus, []);
  useEffect(installDragRegions, []);
  useEffect(subscribeCoreToasts, []);
  useEffect(() => installShortcuts({ items: itemStore, ui: uiStore, actions: itemActions, mac: onMac }), []);
  useWindowDrop();
  useSendUiLanguage();
  useAnnounceNewVersion();
  const compactView = useItemStore((s) => s.settings?.appearance?.compactView === true);
  const pane = useUiStore((s) => s.pane);
  const bottomOpen = useUiStore((s) => s.bottomOpen);
  const bottomHeight = useUiStore((s) => s.bottomHeight);
  const layout = mainLayout({ compactView, pane, bottomOpen, bottomHeight });
  return (
    <RenderProbe id="main">
    <div className={`main-window${layout.sidebar ? '' : ' main-window--compact'}`} data-view={route.name}>
      <div className="canvas-light" aria-hidden="true" />
      {layout.sidebar ? <Sidebar /> : null}
      <main className="main-sheet" data-region="main-sheet">
        {pane === 'relay' ? <RelayPane /> : (
          <>
            <Toolbar />
            <TitleRow />
            <div className="banner-stack" data-region="banners">
              <UpdateBanner />
              {layout.connectionBanner ? <ConnectBanner onOpen={openBrowserSettings} /> : null}
            </div>
            <DownloadTable />
            <DetailsPane height={layout.detailsHeight} />
          </>
        )}
        <StatusBar />
      </main>
      <QueueCountdown />
      <DropOverlay />
      <SheetHost />
      <DialogHost />
      <div data-region="first-run-guide" hidden />
      <OnboardingGuide />
      <SignInPrompt />
      <WindowCaption />
    </div>
    </RenderProbe>
  );
}
