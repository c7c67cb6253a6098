// The mock back end as the client's transport, its test hook on the page for end-to-end tests.

import { MockBackend, type MockHook } from './backend';

declare global {
  interface Window {
    __vanduMock?: MockHook;
  }
}

export function mockTransport(): MockBackend {
  const backend = new MockBackend();
  window.__vanduMock = backend.hook;
  return backend;
}
