// The end-to-end scenarios: the built pages in Debian's Chromium, driven by playwright-core.
import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    root: new URL('..', import.meta.url).pathname,
    include: ['e2e/**/*.e2e.ts'],
    environment: 'node',
    // Each scenario file starts its own browser; one at a time keeps a shared machine calm.
    fileParallelism: false,
    // The real back end's scenarios set it up over its test bridge's WebSocket (node 20 has the
    // client behind this flag).
    poolOptions: { forks: { execArgv: ['--experimental-websocket'] } },
    testTimeout: 120_000,
    hookTimeout: 120_000,
    // Bounds of the waits on the page, roomy for a machine busy with other builds and tests.
    expect: { poll: { timeout: 30_000 } },
  },
});
