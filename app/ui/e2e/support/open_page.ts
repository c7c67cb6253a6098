// Opens a built page on the mock in a context of its own, optionally on a page clock that moves
// only when the test says so (React reveals a loaded view on a timer, so the clock is stepped
// until the view shows). The settings say the first-run guide is done unless the test's say not.

import type { BrowserContext, Page } from 'playwright-core';
import type { MockSetup } from '../../shell/bridge/mock/mock_transport';
import type { OpenBrowser } from './chromium';
import { fixtureBootstrap } from '../../shell/bridge/mock/fixtures';

export type OpenOptions = {
  // The selector that shows once the view is up.
  shown: string;
  clock?: boolean;
  setup?: MockSetup;
  // Local storage before the page's scripts run.
  storage?: Record<string, string>;
  viewport?: { width: number; height: number };
  context?: BrowserContext;
};

// The first-run guide opens while `onboardingDone` is false, as in the mock's fixture, and after
// it the what's-new greeting while the running version is not `lastSeenVersion`: a scenario meets
// either only when its settings say so.
export const afterGuide = (setup: MockSetup = {}): MockSetup => ({
  ...setup, settings: { onboardingDone: true, lastSeenVersion: fixtureBootstrap().version, ...(setup.settings ?? {}) },
});

export const clockStart = Date.parse('2026-03-01T10:00:00Z');

export async function openPage(browser: OpenBrowser, origin: string, path: string, options: OpenOptions): Promise<Page> {
  const context = options.context ?? (await browser.browser.newContext({ viewport: options.viewport ?? { width: 900, height: 600 } }));
  const page = await context.newPage();
  if (options.clock) {
    await page.clock.install({ time: clockStart });
    await page.clock.pauseAt(clockStart + 1000);
  }
  const init: { setup: unknown; storage: Record<string, string> } = { setup: afterGuide(options.setup), storage: options.storage ?? {} };
  await page.addInitScript((given: { setup: unknown; storage: Record<string, string> }) => {
    for (const [key, value] of Object.entries(given.storage)) window.localStorage.setItem(key, value);
    if (given.setup) window.__vanduMockSetup = given.setup as MockSetup;
  }, init);
  await page.goto(`${origin}/index.html${path}`);
  if (options.clock) {
    for (let step = 0; step < 600 && !(await page.locator(options.shown).isVisible()); step++) await page.clock.runFor(50);
  }
  await page.locator(options.shown).waitFor();
  return page;
}

export const mockCalls = (page: Page, cmd: string) => page.evaluate((c) => window.__vanduMock!.calls(c), cmd);

// The arguments of each call of `cmd` the mock took, in order.
export const mockCallArgs = (page: Page, cmd: string) =>
  page.evaluate((c) => window.__vanduMock!.log.filter((call) => call.cmd === c).map((call) => call.args), cmd);
