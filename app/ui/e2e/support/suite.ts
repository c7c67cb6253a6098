// A scenario file's page server and browser, started before its tests and closed after them.

import { afterAll, beforeAll } from 'vitest';
import { openBrowser, type OpenBrowser } from './chromium';
import { servePages } from './page_server';

export type Suite = { origin: string; browser: OpenBrowser };

export function pagesAndBrowser(): Suite {
  const suite = {} as Suite;
  let close: (() => Promise<void>) | undefined;
  beforeAll(async () => {
    const pages = await servePages();
    close = pages.close;
    suite.origin = pages.origin;
    suite.browser = await openBrowser();
  });
  afterAll(async () => {
    await suite.browser?.close();
    await close?.();
  });
  return suite;
}
