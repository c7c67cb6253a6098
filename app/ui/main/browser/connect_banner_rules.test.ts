import { describe, expect, test } from 'vitest';
import type { IntegrationStatus } from '../../shell/records/generated';
import { connectBannerState, dismissConnectBanner, type BannerStorage } from './connect_banner_rules';

function memoryStorage(): BannerStorage & { values: Map<string, string> } {
  const values = new Map<string, string>();
  return { values, get: (k) => values.get(k) ?? null, set: (k, v) => void values.set(k, v) };
}

const status = (over: Partial<IntegrationStatus>) =>
  ({ browsers: [], lastSeen: null, extensionConnected: false, extensionVersion: null, extensionOutdated: false,
     appVersion: '1.0.9', ...over }) as IntegrationStatus;

const outdated = (version: string) => status({ lastSeen: 5, extensionOutdated: true, extensionVersion: version });

describe('the connect banner', () => {
  test.each([
    ['no status yet', null, true, 'hidden'],
    ['never heard from, after the guide', status({}), true, 'inviting'],
    ['never heard from, guide not finished', status({}), false, 'hidden'],
    ['heard from once, days ago', status({ lastSeen: 1 }), true, 'hidden'],
    ['outdated, guide not finished', outdated('1.0.4'), false, 'outdated'],
  ] as const)('%s', (_name, given, onboardingDone, expected) => {
    expect(connectBannerState(given, onboardingDone, memoryStorage())).toBe(expected);
  });

  test('the outdated warning hidden for 1.0.4>1.0.9 returns when the extension reports 1.0.5', () => {
    const storage = memoryStorage();
    dismissConnectBanner('outdated', outdated('1.0.4'), storage);
    expect(storage.values.get('vandu.extensionOutdatedDismissed')).toBe('1.0.4>1.0.9');
    expect(connectBannerState(outdated('1.0.4'), true, storage)).toBe('hidden');
    expect(connectBannerState(outdated('1.0.5'), true, storage)).toBe('outdated');
  });

  test('the invitation hidden once never returns; a failing storage read counts as absent', () => {
    const storage = memoryStorage();
    dismissConnectBanner('inviting', status({}), storage);
    expect(storage.values.get('vandu.connectBanner.dismissed')).toBe('1');
    expect(connectBannerState(status({}), true, storage)).toBe('hidden');
    const failing: BannerStorage = { get: () => null, set: () => {} };
    expect(connectBannerState(status({}), true, failing)).toBe('inviting');
  });
});
