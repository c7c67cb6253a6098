// The mock's polled status command: the browser integration with no extension connected and no
// browser registered (a test answers another with the hook).

import type { IntegrationStatus } from '../../records/generated';
import type { CommandTable } from './item_commands';
import type { MockState } from './state';

export function statusCommands(s: MockState): CommandTable {
  return {
    integration_status: (): IntegrationStatus => ({
      hostPath: '', hostExists: false, browsers: [], extensionId: '', firefoxExtensionId: '', allowedExtensionIds: [],
      storeUrls: {} as IntegrationStatus['storeUrls'], lastSeen: null, extensionConnected: false, extensionVersion: null,
      extensionInstallType: null, extensionOutdated: false, appVersion: s.snapshot().version, extensionBrowsers: {}, now: Date.now(),
    }),
  };
}
