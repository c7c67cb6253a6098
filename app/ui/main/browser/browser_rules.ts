// What the browser integration views decide from an integration status: the browsers they offer
// and in which order, which one the steps are for, whether a browser's extension was heard from
// lately, whether the integration needs a repair, and the key of the outdated-extension warning.

import { now as pageNow } from '../../shell/clock';
import type { BrowserStatus, IntegrationStatus } from '../../shell/records/generated';

export type BrowserFamily = 'chromium' | 'firefox';

export interface BrowserEntry {
  id: string;
  name: string;
  // The extensions page the steps show and copy.
  extensionsPage: string;
  family: BrowserFamily;
}

const FIREFOX_DEBUGGING = 'about:debugging#/runtime/this-firefox';

// The browsers the views list and try, in this order. `chrome-for-testing` has no entry: its row
// is listed like any other but it is never offered.
export const BROWSER_DISPLAY_ORDER: readonly BrowserEntry[] = [
  { id: 'chrome', name: 'Chrome', extensionsPage: 'chrome://extensions', family: 'chromium' },
  { id: 'edge', name: 'Edge', extensionsPage: 'edge://extensions', family: 'chromium' },
  { id: 'brave', name: 'Brave', extensionsPage: 'brave://extensions', family: 'chromium' },
  { id: 'opera', name: 'Opera', extensionsPage: 'opera://extensions', family: 'chromium' },
  { id: 'vivaldi', name: 'Vivaldi', extensionsPage: 'vivaldi://extensions', family: 'chromium' },
  { id: 'helium', name: 'Helium', extensionsPage: 'chrome://extensions', family: 'chromium' },
  { id: 'chromium', name: 'Chromium', extensionsPage: 'chrome://extensions', family: 'chromium' },
  { id: 'firefox', name: 'Firefox', extensionsPage: FIREFOX_DEBUGGING, family: 'firefox' },
  { id: 'zen', name: 'Zen', extensionsPage: FIREFOX_DEBUGGING, family: 'firefox' },
  { id: 'waterfox', name: 'Waterfox', extensionsPage: FIREFOX_DEBUGGING, family: 'firefox' },
];

// How long after its last hello a browser's extension counts as connected.
export const CONNECTED_FOR_MS = 600_000;

const entryOf = (id: string) => BROWSER_DISPLAY_ORDER.find((b) => b.id === id);

// The display name; an id the views do not know is shown as itself.
export const browserName = (id: string): string => entryOf(id)?.name ?? id;

// The family decides the steps and the extension build; unknown ids are taken as Chromium's.
export const browserFamily = (id: string): BrowserFamily => entryOf(id)?.family ?? 'chromium';

export const extensionsPage = (id: string): string => entryOf(id)?.extensionsPage ?? 'chrome://extensions';

// Whether the browser's extension said hello at or after `earliest` and less than ten minutes
// before the status's `now` (the page's clock when the status has none).
export function isBrowserConnected(status: IntegrationStatus | null, browser: string, earliest = 0): boolean {
  const seen = status?.extensionBrowsers?.[browser];
  if (typeof seen !== 'number' || seen < earliest) return false;
  const at = typeof status?.now === 'number' ? status.now : pageNow();
  return at - seen < CONNECTED_FOR_MS;
}

// A row the user can use: installed and not marked unsupported.
const usable = (row: BrowserStatus | undefined) => !!row && row.installed && row.supported !== false;

// The preferred id when some row has it; else the first usable browser of the display order;
// else Chrome.
export function defaultBrowser(rows: readonly BrowserStatus[], preferred: string | null | undefined): string {
  if (preferred && rows.some((r) => r.browser === preferred)) return preferred;
  const first = BROWSER_DISPLAY_ORDER.find((b) => usable(rows.find((r) => r.browser === b.id)));
  return first?.id ?? 'chrome';
}

// The browsers the picker offers: the usable ones in display order, else Chrome, Chromium (the
// browser of Debian and most Linux systems), Firefox and Edge.
export function offeredBrowsers(rows: readonly BrowserStatus[] | null | undefined): string[] {
  const offered = BROWSER_DISPLAY_ORDER.filter((b) => usable(rows?.find((r) => r.browser === b.id))).map((b) => b.id);
  return offered.length > 0 ? offered : ['chrome', 'chromium', 'firefox', 'edge'];
}

// No status, an extension not connected or outdated, or a usable browser not registered for this
// copy of the program.
export function needsRepair(status: IntegrationStatus | null | undefined): boolean {
  if (!status || !status.extensionConnected || status.extensionOutdated) return true;
  return status.browsers.some((row) => usable(row) && !(row.registered && row.pointsToThisHost));
}

// "{extensionVersion}>{appVersion}" while the extension is outdated, else "".
export function outdatedKey(status: IntegrationStatus | null | undefined): string {
  if (!status?.extensionOutdated) return '';
  return `${status.extensionVersion ?? ''}>${status.appVersion}`;
}
