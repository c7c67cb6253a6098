// The Phone Relay pane against the real back end through the program's test bridge: the
// sidebar's "Phone Relay" opens it with the relay's state in its link pill, and "Downloads" goes
// back to the list.

import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { programPath, type Backend } from './support/backend';
import { withBackendAndBrowser } from './support/backend_suite';
import type { OpenBrowser } from './support/chromium';

const bound = { timeout: 60_000 };

describe.skipIf(!programPath)('the Phone Relay pane against the real back end', () => {
  let backend: Backend, browser: OpenBrowser;
  withBackendAndBrowser((parts) => ({ backend, browser } = parts));

  const mainPage = async (): Promise<Page> => {
    const page = await browser.newPage();
    await page.setViewportSize({ width: 1180, height: 800 });
    await page.goto(backend.pageUrl('main', '#/'));
    await page.locator('.sidebar [data-view="all/"]').waitFor(bound);
    return page;
  };

  test('"Phone Relay" opens the pane, and "Downloads" goes back', async () => {
    const page = await mainPage();
    const entry = page.locator('.sidebar [data-entry="relay"]');
    await entry.click();
    const pane = page.locator('[data-region="relay-pane"]');
    await pane.waitFor(bound);
    expect(await entry.getAttribute('aria-current')).toBe('page');
    // the relay's first snapshot (or its refusal) replaces the page's "Checking…"
    await expect.poll(() => page.evaluate(() => window.__vanduRelayStore!.getState().receivedAt), bound).toBeGreaterThan(0);
    expect(await page.locator('[data-pill="link"]').textContent()).not.toBe('');
    await page.getByRole('button', { name: 'Downloads', exact: true }).click();
    await pane.waitFor({ state: 'detached', ...bound });
    await page.locator('.table').waitFor(bound);
    expect(await entry.getAttribute('aria-current')).toBeNull();
    await page.close();
  });
});
