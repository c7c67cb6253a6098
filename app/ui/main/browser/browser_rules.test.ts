import { afterEach, describe, expect, test } from 'vitest';
import { setClock } from '../../shell/clock';
import type { BrowserStatus, IntegrationStatus } from '../../shell/records/generated';
import {
  browserFamily, browserName, defaultBrowser, extensionsPage, isBrowserConnected, needsRepair, offeredBrowsers, outdatedKey,
} from './browser_rules';

const NOW = 1_750_000_000_000;

function row(browser: BrowserStatus['browser'], over: Partial<BrowserStatus> = {}): BrowserStatus {
  return {
    browser, name: browser, installed: false, supported: true, registered: false, manifestPath: null,
    pointsToThisHost: false, allowed: [], location: '', note: null, ...over,
  };
}

function status(over: Partial<IntegrationStatus> = {}): IntegrationStatus {
  return {
    hostPath: '/opt/vandu/vandu-native-host', hostExists: true, browsers: [], extensionId: 'a'.repeat(32),
    firefoxExtensionId: 'vandu@example', allowedExtensionIds: [], storeUrls: { chrome: null, edge: null, firefox: null },
    lastSeen: NOW - 1000, extensionConnected: true, extensionVersion: '1.0.9', extensionInstallType: 'normal',
    extensionOutdated: false, appVersion: '1.0.9', extensionBrowsers: {}, now: NOW, ...over,
  };
}

afterEach(() => setClock(null));

describe('isBrowserConnected', () => {
  test.each([
    ['seen 599 s before now', { edge: NOW - 599_000 }, 'edge', 0, true],
    ['seen exactly 600 s before now', { edge: NOW - 600_000 }, 'edge', 0, false],
    ['another browser seen', { chrome: NOW - 1000 }, 'edge', 0, false],
    ['seen before the earliest time', { edge: NOW - 5000 }, 'edge', NOW - 1000, false],
    ['seen at the earliest time', { edge: NOW - 1000 }, 'edge', NOW - 1000, true],
  ])('%s', (_name, browsers, id, earliest, connected) => {
    expect(isBrowserConnected(status({ extensionBrowsers: browsers }), id, earliest)).toBe(connected);
  });

  test('uses the page clock when the status has no now', () => {
    const without = { ...status({ extensionBrowsers: { edge: NOW - 599_000 } }), now: undefined } as unknown as IntegrationStatus;
    setClock({ now: () => NOW, after: () => () => {} });
    expect(isBrowserConnected(without, 'edge')).toBe(true);
    setClock({ now: () => NOW + 1000, after: () => () => {} });
    expect(isBrowserConnected(without, 'edge')).toBe(false);
    expect(isBrowserConnected(null, 'edge')).toBe(false);
  });
});

describe('defaultBrowser and the picker', () => {
  const rows = [row('chrome'), row('edge'), row('firefox', { installed: true }), row('brave', { installed: true, supported: false })];
  test.each([
    ['a preferred id some row has', rows, 'edge', 'edge'],
    ['a preferred id no row has', rows, 'opera', 'firefox'],
    ['no preference: the first usable of the display order', rows, null, 'firefox'],
    ['nothing installed', [row('chrome'), row('edge')], '', 'chrome'],
    ['no rows', [], 'zen', 'chrome'],
  ])('%s', (_name, given, preferred, expected) => {
    expect(defaultBrowser(given, preferred)).toBe(expected);
  });

  test('offers the usable browsers in display order, else Chrome, Chromium, Firefox and Edge', () => {
    const installed = [row('waterfox', { installed: true }), row('chrome-for-testing', { installed: true }), row('vivaldi', { installed: true })];
    expect(offeredBrowsers(installed)).toEqual(['vivaldi', 'waterfox']);
    expect(offeredBrowsers(rows)).toEqual(['firefox']);
    expect(offeredBrowsers([row('chrome')])).toEqual(['chrome', 'chromium', 'firefox', 'edge']);
    expect(offeredBrowsers(null)).toEqual(['chrome', 'chromium', 'firefox', 'edge']);
  });
});

describe('needsRepair', () => {
  const ready = row('chrome', { installed: true, registered: true, pointsToThisHost: true });
  test.each([
    ['no status', null, true],
    ['connected, every usable browser registered here', status({ browsers: [ready, row('edge')] }), false],
    ['not connected', status({ extensionConnected: false, browsers: [ready] }), true],
    ['outdated', status({ extensionOutdated: true, browsers: [ready] }), true],
    ['a row registered for another copy', status({ browsers: [ready, row('edge', { installed: true, registered: true })] }), true],
    ['an installed row not registered', status({ browsers: [row('opera', { installed: true })] }), true],
    ['an unsupported row is not counted', status({ browsers: [ready, row('firefox', { installed: true, supported: false })] }), false],
  ])('%s', (_name, given, expected) => {
    expect(needsRepair(given)).toBe(expected);
  });
});

test('the outdated key is the extension version, ">" and the program version, or ""', () => {
  expect(outdatedKey(status({ extensionOutdated: true, extensionVersion: '1.0.4' }))).toBe('1.0.4>1.0.9');
  expect(outdatedKey(status({ extensionVersion: '1.0.4' }))).toBe('');
  expect(outdatedKey(null)).toBe('');
});

test('an id the views do not know is shown as itself and taken as Chromium\'s', () => {
  expect(browserName('chrome-for-testing')).toBe('chrome-for-testing');
  expect([browserFamily('unknown'), extensionsPage('unknown')]).toEqual(['chromium', 'chrome://extensions']);
});
