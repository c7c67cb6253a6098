// When the sign-in prompt opens: once per page life, once per run of the program, never after
// "Don't ask again", and only once nothing else stands over the main window.

export const PROMPT_DELAY_MS = 700;
export const NEVER_KEY = 'vandu.signinPrompt.never';
export const RUN_KEY = 'vandu.signinPrompt.run';

export type PromptInputs = {
  account: { signedIn: boolean } | undefined; // the relay snapshot's; none while the relay is unavailable
  onboardingDone: boolean;
  overlayOpen: boolean; // a sheet or a dialog of the UI store
  runId: number | null; // null until `app_run_id` has answered
  never: string | null;
  shownRun: string | null;
};

export type PromptDecision = 'wait' | 'skip' | 'show';

export function promptDecision(i: PromptInputs): PromptDecision {
  if (i.account === undefined || !i.onboardingDone || i.overlayOpen || i.runId === null) return 'wait';
  if (i.account.signedIn || i.never === '1' || i.shownRun === String(i.runId)) return 'skip';
  return 'show';
}

// A failing read counts as absent, a failing write is ignored.
export function readKey(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeKey(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // ignored
  }
}
