// The mock's polled status commands: the browser integration with no extension connected and no
// browser registered, and the system profile of a desktop on mains (a test answers others with
// the hook).

import type { IntegrationStatus, SystemProfile } from '../../records/generated';
import type { CommandTable } from './item_commands';
import type { MockState } from './state';

export function statusCommands(s: MockState): CommandTable {
  return {
    integration_status: (): IntegrationStatus => ({
      hostPath: '', hostExists: false, browsers: [], extensionId: '', firefoxExtensionId: '', allowedExtensionIds: [],
      storeUrls: {} as IntegrationStatus['storeUrls'], lastSeen: null, extensionConnected: false, extensionVersion: null,
      extensionInstallType: null, extensionOutdated: false, appVersion: s.snapshot().version, extensionBrowsers: {}, now: Date.now(),
    }),
    system_profile: (): SystemProfile => ({
      cpuThreads: 8, memoryTotalMb: 16384, memoryFreeMb: 9000, cpuLoad: 0.12,
      onAc: true, hasBattery: false, batteryPercent: null, charging: null, batterySaver: false,
    }),
  };
}
