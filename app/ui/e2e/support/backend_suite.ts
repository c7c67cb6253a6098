// The real back end, a browser and nginx at a rate limit for the tests of the calling `describe`:
// started before them, handed over by `take`, and closed after them.

import { afterAll, beforeAll } from 'vitest';
import { startBackend, type Backend } from './backend';
import { openBrowser, type OpenBrowser } from './chromium';
import { startNginx, type Nginx } from './nginx';

export type BackendParts = { backend: Backend; browser: OpenBrowser; nginx: Nginx };

export function withBackendAndNginx(rate: string, take: (parts: BackendParts) => void): void {
  let parts: Partial<BackendParts> = {};
  beforeAll(async () => {
    const [backend, browser, nginx] = await Promise.all([startBackend(), openBrowser(), startNginx(rate)]);
    parts = { backend, browser, nginx };
    take({ backend, browser, nginx });
  });
  afterAll(async () => {
    await parts.browser?.close();
    await parts.backend?.close();
    await parts.nginx?.close();
  });
}

export type BackendAndBrowser = { backend: Backend; browser: OpenBrowser };

// The real back end and a browser for the tests of the calling `describe`, handed over by `take`.
export function withBackendAndBrowser(take: (parts: BackendAndBrowser) => void): void {
  let parts: Partial<BackendAndBrowser> = {};
  beforeAll(async () => {
    const [backend, browser] = await Promise.all([startBackend(), openBrowser()]);
    parts = { backend, browser };
    take({ backend, browser });
  });
  afterAll(async () => {
    await parts.browser?.close();
    await parts.backend?.close();
  });
}
