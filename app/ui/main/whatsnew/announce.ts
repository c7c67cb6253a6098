// The main window's greeting after an update: the "What's new" sheet once per version, when the
// page is visible and no other sheet is open. The version is recorded as seen when the sheet is
// attempted (shown or skipped for an open sheet), and without showing anything on a first
// installation (onboarding still to come) and after a downgrade.

import { useEffect } from 'react';
import { saveSettings } from '../../shell/settings/save_settings';
import { useItemStore } from '../../shell/stores/item_store';
import { uiStore } from '../../shell/stores/ui_store';
import { isNewerVersion } from './version';

export type Greeting = { version: string; lastSeenVersion: string; onboardingDone: boolean };

export type GreetingEnv = {
  visible(): boolean;
  // Runs `run` the next time the page becomes visible; the answer stops waiting.
  onVisible(run: () => void): () => void;
  sheetOpen(): boolean;
  openSheet(): void;
  recordSeen(version: string): void;
};

// What to do for the inputs: nothing, record the version silently, or greet.
export function greetingStep({ version, lastSeenVersion, onboardingDone }: Greeting): 'nothing' | 'record' | 'greet' {
  if (lastSeenVersion === version) return 'nothing';
  if (!onboardingDone || (lastSeenVersion !== '' && !isNewerVersion(version, lastSeenVersion))) return 'record';
  return 'greet';
}

// Acts on one set of inputs; the answer stops a greeting still waiting for the page to show.
export function announceNewVersion(input: Greeting, env: GreetingEnv): () => void {
  const step = greetingStep(input);
  if (step === 'nothing') return () => {};
  if (step === 'record') {
    env.recordSeen(input.version);
    return () => {};
  }
  const greet = () => {
    if (!env.sheetOpen()) env.openSheet();
    env.recordSeen(input.version);
  };
  if (env.visible()) {
    greet();
    return () => {};
  }
  return env.onVisible(greet);
}

const pageEnv: GreetingEnv = {
  visible: () => document.visibilityState !== 'hidden',
  onVisible: (run) => {
    const check = () => {
      if (document.visibilityState === 'hidden') return;
      document.removeEventListener('visibilitychange', check);
      run();
    };
    document.addEventListener('visibilitychange', check);
    return () => document.removeEventListener('visibilitychange', check);
  },
  sheetOpen: () => uiStore.getState().sheet !== null,
  openSheet: () => uiStore.getState().openSheet({ kind: 'whatsnew' }),
  recordSeen: (version) => void saveSettings({ lastSeenVersion: version }),
};

// Runs the greeting whenever the version, the last seen version or onboarding changes.
export function useAnnounceNewVersion(env: GreetingEnv = pageEnv): void {
  const version = useItemStore((s) => s.version);
  const lastSeenVersion = useItemStore((s) => s.settings?.lastSeenVersion);
  const onboardingDone = useItemStore((s) => s.settings?.onboardingDone);
  useEffect(() => {
    if (!version || lastSeenVersion === undefined || onboardingDone === undefined) return;
    return announceNewVersion({ version, lastSeenVersion, onboardingDone }, env);
  }, [version, lastSeenVersion, onboardingDone, env]);
}
