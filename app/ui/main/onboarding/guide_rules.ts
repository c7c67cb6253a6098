// What the first-run guide decides from its state: its browser, whether a browser has an
// installed row, the four checks of the setup page and when that page has waited too long.

import type { BrowserStatus, IntegrationStatus } from '../../shell/records/generated';

export const GUIDE_POLL_MS = 1500;
export const SETUP_TICK_MS = 1000;
export const SETUP_TIMEOUT_MS = 90_000;
export const FEATURED_BROWSERS = ['chrome', 'edge'] as const;

export type CheckState = 'ok' | 'failed' | 'pending';
export type CheckId = 'installed' | 'package' | 'host' | 'hello';
// The extension folder: not asked yet, a path, or none.
export type FolderResult = { known: false } | { known: true; path: string | null };

// The picked browser, else the saved preference, else none.
export const guideBrowser = (picked: string | null, preferred: string | null | undefined): string | null =>
  picked ?? (preferred ? preferred : null);

export const rowOf = (status: IntegrationStatus | null, browser: string | null): BrowserStatus | undefined =>
  browser ? status?.browsers.find((r) => r.browser === browser) : undefined;

export const isInstalled = (status: IntegrationStatus | null, browser: string | null): boolean => rowOf(status, browser)?.installed === true;

// Installed rows of other browsers than the featured ones, not marked unsupported, in the back
// end's order.
export const otherInstalled = (status: IntegrationStatus | null): BrowserStatus[] =>
  (status?.browsers ?? []).filter((r) => r.installed && r.supported !== false && !(FEATURED_BROWSERS as readonly string[]).includes(r.browser));

export function setupChecks(
  status: IntegrationStatus | null,
  browser: string,
  folder: FolderResult,
  busy: boolean,
  connected: boolean,
): Record<CheckId, CheckState> {
  const row = rowOf(status, browser);
  const installed: CheckState = row?.installed ? 'ok' : status ? 'failed' : 'pending';
  const pkg: CheckState = !folder.known ? 'pending' : folder.path ? 'ok' : 'failed';
  const host: CheckState = busy || !status ? 'pending' : row?.registered && row.pointsToThisHost ? 'ok' : 'failed';
  return { installed, package: pkg, host, hello: connected ? 'ok' : 'pending' };
}

export const timedOut = (connected: boolean, clock: number, startedAt: number): boolean =>
  !connected && clock - startedAt > SETUP_TIMEOUT_MS;
