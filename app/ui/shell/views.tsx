// The view of each route, each a lazily loaded module of its own, so that a window loads only the
// code of its own view.

import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import { inApp } from './bridge/client';
import type { Route, RouteName } from './route';

export type ViewProps = { route: Route };

type View = LazyExoticComponent<ComponentType<ViewProps>>;

export const views: Record<RouteName, View> = {
  main: lazy(() => import('../main/MainWindow')),
  capture: lazy(() => import('../windows/CaptureWindow')),
  addurl: lazy(() => import('../windows/AddUrlWindow')),
  batch: lazy(() => import('../windows/BatchWindow')),
  video: lazy(() => import('../windows/VideoWindow')),
  torrent: lazy(() => import('../windows/TorrentWindow')),
  model: lazy(() => import('../windows/ModelWindow')),
  tools: lazy(() => import('../windows/ToolsWindow')),
  complete: lazy(() => import('../windows/CompleteWindow')),
  details: lazy(() => import('../windows/DetailsWindow')),
  progress: lazy(() => import('../windows/DetailsWindow')),
  mini: lazy(() => import('../windows/MiniWindow')),
  dropzone: lazy(() => import('../windows/DropzoneWindow')),
  pulse: lazy(() => import('../windows/PulseWindow')),
};

const gallery: View = lazy(() => import('./gallery/FrameGallery'));

// Outside the program only: the shell's own parts in a window frame, for `?gallery=frame`.
export const galleryView = (): View | null =>
  !inApp && new URLSearchParams(window.location.search).get('gallery') === 'frame' ? gallery : null;
