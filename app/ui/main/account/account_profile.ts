// The page's copy of the signed-in user (one per window): refreshed at once by the first holder,
// then every 15 s while a holder is shown, and after every action of the account form. A failed
// refresh keeps the last profile.

import { useEffect } from 'react';
import { createStore, useStore } from 'zustand';
import { accountProfile } from '../../shell/bridge/commands';
import { after } from '../../shell/clock';
import type { AccountProfile } from '../../shell/records/generated';

export const PROFILE_POLL_MS = 15_000;

type ProfileState = { profile: AccountProfile | null };

export const accountProfileStore = createStore<ProfileState>(() => ({ profile: null }));

export async function refreshProfile(): Promise<void> {
  try {
    const profile = await accountProfile();
    accountProfileStore.setState({ profile });
  } catch {
    // the last profile stays
  }
}

let holders = 0;
let cancelTimer: (() => void) | null = null;

function tick() {
  cancelTimer = after(PROFILE_POLL_MS, () => {
    void refreshProfile();
    tick();
  });
}

// Counts a holder; the first starts the refreshes, the last to leave stops them.
export function holdProfile(): () => void {
  holders += 1;
  if (holders === 1) {
    void refreshProfile();
    tick();
  }
  return () => {
    holders -= 1;
    if (holders === 0) {
      cancelTimer?.();
      cancelTimer = null;
    }
  };
}

export function useAccountProfile(): AccountProfile | null {
  useEffect(() => holdProfile(), []);
  return useStore(accountProfileStore, (s) => s.profile);
}

type Who = Pick<AccountProfile, 'name' | 'email'> | null;

// The name without its outer blanks, else the e-mail's part before the at sign, else empty.
export function displayName(profile: Who): string {
  const name = profile?.name?.trim() ?? '';
  if (name !== '') return name;
  const email = profile?.email ?? '';
  return email === '' ? '' : email.split('@')[0]!;
}

// The first letters of the name's first two words, else the e-mail's first character, else "?".
export function initials(profile: Who): string {
  const words = (profile?.name ?? '').trim().split(/\s+/).filter((w) => w !== '');
  if (words.length > 0) return words.slice(0, 2).map((w) => Array.from(w)[0]!).join('').toUpperCase();
  const email = profile?.email ?? '';
  return email === '' ? '?' : Array.from(email)[0]!.toUpperCase();
}
