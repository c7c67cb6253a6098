// Debian's Chromium, headless, with a fresh user-data folder per run (Playwright makes and removes
// it); never a downloaded browser. Each page gets a context of its own (its own clock and storage).

import { chromium, type Browser, type Page } from 'playwright-core';

export const chromiumPath = process.env.VANDU_CHROMIUM || '/usr/bin/chromium';

export type OpenBrowser = {
  browser: Browser;
  // A page in a new context.
  newPage(): Promise<Page>;
  close(): Promise<void>;
};

export async function openBrowser(): Promise<OpenBrowser> {
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    // CI runs as root, where Chromium's sandbox cannot start.
    chromiumSandbox: false,
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-gpu'],
  });
  return {
    browser,
    newPage: async () => {
      const context = await browser.newContext({ viewport: { width: 900, height: 600 } });
      return context.newPage();
    },
    close: () => browser.close(),
  };
}
