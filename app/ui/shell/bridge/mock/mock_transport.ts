// The mock back end as the client's transport, its test hook on the page for end-to-end tests.
// A test that needs the mock prepared before the page's first call sets `window.__vanduMockSetup`
// in a start-up script: `{fail: {command: text}, items: [...]}` (items replace the fixtures').

import type { DownloadItem } from '../../records/generated';
import { MockBackend, type MockHook } from './backend';
import { fixtureBootstrap } from './fixtures';

export type MockSetup = { fail?: Record<string, string>; items?: DownloadItem[] };

declare global {
  interface Window {
    __vanduMock?: MockHook;
    __vanduMockSetup?: MockSetup;
  }
}

export function mockTransport(): MockBackend {
  const items = window.__vanduMockSetup?.items;
  const backend = new MockBackend(items ? { ...fixtureBootstrap(), items } : fixtureBootstrap());
  for (const [cmd, text] of Object.entries(window.__vanduMockSetup?.fail ?? {})) backend.hook.fail(cmd, text);
  window.__vanduMock = backend.hook;
  return backend;
}
