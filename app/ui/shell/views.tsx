// The view of each route, each a lazily loaded module of its own, so that a window loads only the
// code of its own view. A window fetches its view's module while it waits for the bootstrap and
// shows the view once both are there (`preload`), so the view's first render does not suspend: a
// view revealed after a fallback waits for React's reveal throttle (300 ms after the fallback
// showed) before it is painted. A view module may export `warm`, run once the module is loaded, to
// make ahead what its first render would otherwise make cold (fonts, formatters).

import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import { inApp } from './bridge/client';
import type { Route, RouteName } from './route';

export type ViewProps = { route: Route };

type Module = { default: ComponentType<ViewProps>; warm?: () => void };
type View = LazyExoticComponent<ComponentType<ViewProps>> & { preload(): Promise<void> };

function lazyView(load: () => Promise<Module>): View {
  let loaded: Module | undefined;
  let loading: Promise<Module> | undefined;
  const start = () => (loading ??= load().then((module) => {
    module.warm?.();
    return (loaded = module);
  }));
  // A module already loaded is handed over at once, which React takes without suspending.
  const view = lazy(() => (loaded ? ({ then: (resolve: (m: Module) => void) => resolve(loaded!) } as unknown as Promise<Module>) : start()));
  // A module that fails to load fails again at the view's render, which reports it as before.
  return Object.assign(view, { preload: () => start().then(() => {}, () => {}) });
}

// One view a window kind of the shell's kind table (records/tables.ts): the type check fails for a
// kind without a view or a view of no kind.
export const views: Record<RouteName, View> = {
  main: lazyView(() => import('../main/MainWindow')),
  capture: lazyView(() => import('../windows/CaptureWindow')),
  addurl: lazyView(() => import('../windows/AddUrlWindow')),
  batch: lazyView(() => import('../windows/BatchWindow')),
  video: lazyView(() => import('../windows/VideoWindow')),
  torrent: lazyView(() => import('../windows/TorrentWindow')),
  model: lazyView(() => import('../windows/ModelWindow')),
  tools: lazyView(() => import('../windows/tools/ToolsWindow')),
  complete: lazyView(() => import('../windows/CompleteWindow')),
  details: lazyView(() => import('../windows/DetailsWindow')),
  progress: lazyView(() => import('../windows/DetailsWindow')),
  mini: lazyView(() => import('../windows/MiniWindow')),
  dropzone: lazyView(() => import('../windows/DropzoneWindow')),
  pulse: lazyView(() => import('../windows/PulseWindow')),
};

const gallery: View = lazyView(() => import('./gallery/FrameGallery'));

// Outside the program only: the shell's own parts in a window frame, for `?gallery=frame`.
export const galleryView = (): View | null =>
  !inApp && new URLSearchParams(window.location.search).get('gallery') === 'frame' ? gallery : null;
