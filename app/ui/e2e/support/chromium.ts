// Debian's Chromium, headless, with a fresh user-data folder per run (Playwright makes and removes
// it); never a downloaded browser. Each page gets a context of its own (its own clock and storage).

import { chromium, type Browser, type Page } from 'playwright-core';
import { NEVER_KEY } from '../../main/account/prompt_decision';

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
  // Scenarios on the real back end start past the sign-in prompt (its relay answers a signed-out
  // account), as they start past the first-run guide (backend.ts): in every context, "Don't ask
  // again" is stored before the pages' scripts run, unless the scenario stored its own answer.
  // Pages of the mock (no `bridge=ws`) keep the prompt for its own scenarios.
  const newContext = browser.newContext.bind(browser);
  browser.newContext = async (options) => {
    const context = await newContext(options);
    await context.addInitScript((key: string) => {
      try {
        if (new URLSearchParams(window.location.search).get('bridge') !== 'ws') return;
        if (window.localStorage.getItem(key) === null) window.localStorage.setItem(key, '1');
      } catch {
        // a document without storage (about:blank)
      }
    }, NEVER_KEY);
    return context;
  };
  return {
    browser,
    newPage: async () => {
      const context = await browser.newContext({ viewport: { width: 900, height: 600 } });
      return context.newPage();
    },
    close: () => browser.close(),
  };
}
