// The extension API of the browser running the build: Firefox's `browser`, else Chromium's `chrome`
// (both promise-based in Manifest V3).

type Globals = { browser?: typeof chrome };
export const ext: typeof chrome = (globalThis as Globals).browser ?? chrome;

// The build's browser family, set by the build.
declare const __VANDU_FAMILY__: 'chromium' | 'firefox';
export const family: 'chromium' | 'firefox' = __VANDU_FAMILY__;

// Messages between the content script and the worker.
export type PageMessage =
  | { kind: 'click'; href: string; alt: boolean; ctrl: boolean; shift: boolean }
  | { kind: 'sendStreams'; title: string }
  | { kind: 'sendVideoPage'; title: string }
  | { kind: 'pageState' };

export type WorkerMessage =
  | { kind: 'links'; selectionOnly: boolean }
  | { kind: 'streams'; count: number; show: boolean };

export type PageState = { streams: number; showVideoButton: boolean; videoSite: boolean };
