// The mock back end as the client's transport, its test hook on the page for end-to-end tests.
// A test that needs the mock prepared before the page's first call sets `window.__vanduMockSetup`
// in a start-up script: `{fail: {command: text}}`.

import { MockBackend, type MockHook } from './backend';

export type MockSetup = { fail?: Record<string, string> };

declare global {
  interface Window {
    __vanduMock?: MockHook;
    __vanduMockSetup?: MockSetup;
  }
}

export function mockTransport(): MockBackend {
  const backend = new MockBackend();
  for (const [cmd, text] of Object.entries(window.__vanduMockSetup?.fail ?? {})) backend.hook.fail(cmd, text);
  window.__vanduMock = backend.hook;
  return backend;
}
