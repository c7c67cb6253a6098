// The mock's polled status and browser integration commands: a status with no browser
// registered and the extension last heard from a day ago, so not connected and no invitation over
// the list (a test answers another status with the hook); a repair answers the same status; the
// extension folders are fixed paths; opening a browser does nothing; the system profile of a
// desktop on mains.

import type { IntegrationStatus, SystemProfile } from '../../records/generated';
import type { CommandTable } from './item_commands';
import type { MockState } from './state';

export const MOCK_EXTENSION_FOLDERS = { chromium: '/opt/vandu/extension/chromium', firefox: '/opt/vandu/extension/firefox' };

export function statusCommands(s: MockState): CommandTable {
  const status = (): IntegrationStatus => ({
    hostPath: '', hostExists: false, browsers: [], extensionId: '', firefoxExtensionId: '', allowedExtensionIds: [],
    storeUrls: {} as IntegrationStatus['storeUrls'], lastSeen: Date.now() - 86_400_000, extensionConnected: false, extensionVersion: null,
    extensionInstallType: null, extensionOutdated: false, appVersion: s.version, extensionBrowsers: {}, now: Date.now(),
  });
  return {
    integration_status: status,
    repair_integration: status,
    extension_folder: (a) => (a.firefox === true ? MOCK_EXTENSION_FOLDERS.firefox : MOCK_EXTENSION_FOLDERS.chromium),
    open_browser: () => null,
    system_profile: (): SystemProfile => ({
      cpuThreads: 8, memoryTotalMb: 16384, memoryFreeMb: 9000, cpuLoad: 0.12,
      onAc: true, hasBattery: false, batteryPercent: null, charging: null, batterySaver: false,
    }),
  };
}
