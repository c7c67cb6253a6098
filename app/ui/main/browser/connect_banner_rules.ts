// What the main window's connect banner shows: the outdated-extension warning (unless hidden for
// exactly this pair of versions), else the invitation to connect a browser (after the first-run
// guide, while the extension was never heard from, unless hidden for good), else nothing. The
// two dismissals live in the page's local storage, which every window shares.

import type { IntegrationStatus } from '../../shell/records/generated';
import { outdatedKey } from './browser_rules';

export const BANNER_DISMISSED_KEY = 'vandu.connectBanner.dismissed';
export const OUTDATED_DISMISSED_KEY = 'vandu.extensionOutdatedDismissed';
export const CONNECT_BANNER_POLL_MS = 15_000;

export type ConnectBannerState = 'outdated' | 'inviting' | 'hidden';

// The local storage the banner reads and writes; a failing read is absent, a failing write ignored.
export interface BannerStorage {
  get(key: string): string | null;
  set(key: string, value: string): void;
}

export const pageStorage: BannerStorage = {
  get: (key) => {
    try {
      return window.localStorage.getItem(key);
    } catch {
      return null;
    }
  },
  set: (key, value) => {
    try {
      window.localStorage.setItem(key, value);
    } catch {
      // a storage that refuses keeps the banner as it is
    }
  },
};

// `onboardingDone` is the settings' (true while they are not loaded).
export function connectBannerState(
  status: IntegrationStatus | null,
  onboardingDone: boolean,
  storage: BannerStorage,
): ConnectBannerState {
  const key = outdatedKey(status);
  if (key !== '' && key !== storage.get(OUTDATED_DISMISSED_KEY)) return 'outdated';
  if (onboardingDone && status && status.lastSeen === null && storage.get(BANNER_DISMISSED_KEY) !== '1') return 'inviting';
  return 'hidden';
}

// Hides what the banner shows: the outdated warning for this pair of versions, or the invitation
// for good.
export function dismissConnectBanner(state: ConnectBannerState, status: IntegrationStatus | null, storage: BannerStorage): void {
  if (state === 'outdated') storage.set(OUTDATED_DISMISSED_KEY, outdatedKey(status));
  else if (state === 'inviting') storage.set(BANNER_DISMISSED_KEY, '1');
}
