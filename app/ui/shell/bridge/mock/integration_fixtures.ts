// Browser integration records for tests: a browser row (installed and registered for this copy
// unless given otherwise) and a status (nothing heard from the extension unless given).

import type { BrowserStatus, IntegrationStatus } from '../../records/generated';

export const browserRow = (browser: BrowserStatus['browser'], given: Partial<BrowserStatus> = {}): BrowserStatus => ({
  browser, name: '', installed: true, supported: true, registered: true, manifestPath: null, pointsToThisHost: true, allowed: [],
  location: '', note: null, ...given,
});

export const integrationStatus = (now: number, given: Partial<IntegrationStatus> = {}): IntegrationStatus => ({
  hostPath: '/usr/lib/vandu/vandu-native-host', hostExists: true, browsers: [], extensionId: '', firefoxExtensionId: '',
  allowedExtensionIds: [], storeUrls: { chrome: null, edge: null, firefox: null }, lastSeen: null, extensionConnected: false,
  extensionVersion: null, extensionInstallType: null, extensionOutdated: false, appVersion: '1.0.9', extensionBrowsers: {},
  now, ...given,
});
