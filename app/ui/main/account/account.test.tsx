import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { Profiler } from 'react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { createStore } from 'zustand';
import { SpeedContext, type Speed } from '../../shell/speed';
import { itemStore } from '../../shell/stores/item_store';
import { toastStore } from '../../shell/stores/toast_store';
import { uiStore } from '../../shell/stores/ui_store';
import { canSubmit, type FormMode } from './account_form_rules';
import { displayName, initials } from './account_profile';
import { NEVER_KEY, promptDecision, RUN_KEY, type PromptInputs } from './prompt_decision';

const back = vi.hoisted(() => ({
  runId: 7 as number,
  profile: { signedIn: false } as Record<string, unknown>,
  signUp: { signedIn: false },
  calls: [] as string[],
}));

vi.mock('../../shell/bridge/commands', () => ({
  appRunId: vi.fn(async () => back.runId),
  accountProfile: vi.fn(async () => back.profile),
  accountSignIn: vi.fn(async () => void back.calls.push('sign_in')),
  accountSignUp: vi.fn(async () => (back.calls.push('sign_up'), back.signUp)),
  accountRecover: vi.fn(async () => void back.calls.push('recover')),
  accountOauth: vi.fn(async () => void back.calls.push('oauth')),
  accountSignOut: vi.fn(async () => void back.calls.push('sign_out')),
}));

const { SignInPrompt } = await import('./SignInPrompt');
const { AccountForm } = await import('./AccountForm');

describe('the submit button', () => {
  const rows: [FormMode, string, string, boolean][] = [
    ['in', 'ann.example.test', 'pw', false],
    ['up', 'ann.example.test', 'long enough', false],
    ['reset', 'ann.example.test', '', false],
    ['up', 'ann@example.test', '7charsx', false],
    ['up', 'ann@example.test', '8charsxx', true],
    ['in', 'ann@example.test', 'x', true],
    ['in', 'ann@example.test', '', false],
    ['reset', 'ann@example.test', '', true],
  ];
  test.each(rows)('mode %s, e-mail %s, password %s: %s', (mode, email, password, enabled) => {
    expect(canSubmit(mode, email, password, false)).toBe(enabled);
    expect(canSubmit(mode, email, password, true)).toBe(false);
  });
});

describe('the display name and the initials', () => {
  const rows: [string, { name: string | null; email: string | null }, string, string][] = [
    ['three words with extra blanks', { name: '  ada   king  lovelace ', email: 'ada@example.test' }, 'ada   king  lovelace', 'AK'],
    ['no name', { name: null, email: 'grace@example.test' }, 'grace', 'G'],
    ['a blank name', { name: '   ', email: 'grace@example.test' }, 'grace', 'G'],
    ['neither', { name: null, email: null }, '', '?'],
  ];
  test.each(rows)('%s', (_name, profile, shown, letters) => {
    expect(displayName(profile)).toBe(shown);
    expect(initials(profile)).toBe(letters);
  });
});

describe('when the prompt opens', () => {
  const ready: PromptInputs = { account: { signedIn: false }, onboardingDone: true, overlayOpen: false, runId: 3, never: null, shownRun: null };
  const rows: [string, Partial<PromptInputs>, string][] = [
    ['everything settled', {}, 'show'],
    ['the relay unavailable (no account record)', { account: undefined }, 'wait'],
    ['the guide open', { onboardingDone: false }, 'wait'],
    ['a sheet or dialog open', { overlayOpen: true }, 'wait'],
    ['the run id not known yet', { runId: null }, 'wait'],
    ['signed in', { account: { signedIn: true } }, 'skip'],
    ["don't ask again", { never: '1' }, 'skip'],
    ['shown in this run', { shownRun: '3' }, 'skip'],
    ['shown in another run', { shownRun: '2' }, 'show'],
  ];
  test.each(rows)('%s: %s', (_name, change, decision) => {
    expect(promptDecision({ ...ready, ...change })).toBe(decision);
  });
});

// A relay whose snapshot the test sets; its polling does nothing.
function fakeSpeed(account?: { signedIn: boolean; email: string | null }) {
  const store = createStore(() => ({ snap: { account }, receivedAt: 0, busy: null, lastError: null }));
  const speed = { relay: { store, subscribePolling: () => () => {} } } as unknown as Speed;
  return { speed, store };
}

const flush = async () => {
  for (let i = 0; i < 5; i += 1) await act(async () => Promise.resolve());
};
const promptShown = () => screen.queryByText('Sign in to Vandu') !== null;

describe('the sign-in prompt', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    window.localStorage.clear();
    back.runId = 7;
    uiStore.setState({ sheet: null, dialog: null });
    itemStore.setState({ settings: { onboardingDone: true } as never });
    toastStore.setState({ toasts: [] });
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  function mount(account?: { signedIn: boolean; email: string | null }) {
    const fake = fakeSpeed(account);
    const view = render(<SpeedContext.Provider value={fake.speed}><SignInPrompt /></SpeedContext.Provider>);
    return { ...fake, view };
  }

  test('opens 700 ms after the first snapshot, and not again in the same run', async () => {
    const { store } = mount(undefined);
    await flush();
    await act(async () => void vi.advanceTimersByTime(5000));
    expect(promptShown()).toBe(false);
    act(() => store.setState({ snap: { account: { signedIn: false, email: null } } }));
    await act(async () => void vi.advanceTimersByTime(699));
    expect(promptShown()).toBe(false);
    await act(async () => void vi.advanceTimersByTime(1));
    expect(promptShown()).toBe(true);
    expect(window.localStorage.getItem(RUN_KEY)).toBe('7');
    cleanup();
    mount({ signedIn: false, email: null }); // a reload in the same run
    await flush();
    await act(async () => void vi.advanceTimersByTime(5000));
    expect(promptShown()).toBe(false);
  });

  test('waits while the guide or a sheet is open', async () => {
    itemStore.setState({ settings: { onboardingDone: false } as never });
    uiStore.setState({ sheet: { kind: 'settings' } });
    mount({ signedIn: false, email: null });
    await flush();
    await act(async () => void vi.advanceTimersByTime(5000));
    expect(promptShown()).toBe(false);
    act(() => itemStore.setState({ settings: { onboardingDone: true } as never }));
    await act(async () => void vi.advanceTimersByTime(5000));
    expect(promptShown()).toBe(false);
    act(() => uiStore.setState({ sheet: null }));
    await act(async () => void vi.advanceTimersByTime(700));
    expect(promptShown()).toBe(true);
  });

  test("never opens after \"Don't ask again\"", async () => {
    mount({ signedIn: false, email: null });
    await flush();
    await act(async () => void vi.advanceTimersByTime(700));
    expect(promptShown()).toBe(true);
    fireEvent.click(screen.getByRole('checkbox'));
    fireEvent.click(screen.getByText('Not now'));
    expect(window.localStorage.getItem(NEVER_KEY)).toBe('1');
    cleanup();
    back.runId = 8; // a new run of the program
    mount({ signedIn: false, email: null });
    await flush();
    await act(async () => void vi.advanceTimersByTime(5000));
    expect(promptShown()).toBe(false);
  });

  test('a new run shows it again', async () => {
    window.localStorage.setItem(RUN_KEY, '6');
    mount({ signedIn: false, email: null });
    await flush();
    await act(async () => void vi.advanceTimersByTime(700));
    expect(promptShown()).toBe(true);
  });

  test('the open prompt does not render again for each snapshot that says the same', async () => {
    const fake = fakeSpeed({ signedIn: false, email: null });
    let commits = 0;
    render(
      <SpeedContext.Provider value={fake.speed}>
        <Profiler id="prompt" onRender={() => void (commits += 1)}><SignInPrompt /></Profiler>
      </SpeedContext.Provider>,
    );
    await flush();
    await act(async () => void vi.advanceTimersByTime(700));
    expect(promptShown()).toBe(true);
    await flush();
    const before = commits;
    // A poll's answer is a new record with the same account in it.
    for (let poll = 0; poll < 3; poll++) act(() => fake.store.setState({ snap: { account: { signedIn: false, email: null } } }));
    await flush();
    expect(commits).toBe(before);
  });

  test('closes with a toast when the account turns signed in', async () => {
    const { store } = mount({ signedIn: false, email: null });
    await flush();
    await act(async () => void vi.advanceTimersByTime(700));
    act(() => store.setState({ snap: { account: { signedIn: true, email: 'ann@example.test' } } }));
    await flush();
    expect(promptShown()).toBe(false);
    expect(toastStore.getState().toasts.map((x) => [x.title, x.body])).toEqual([['Signed in', 'ann@example.test']]);
  });
});

describe('the account form', () => {
  afterEach(cleanup);

  test('a sign-up that waits for confirmation turns the form to sign-in with its note', async () => {
    back.signUp = { signedIn: false };
    render(<AccountForm mode="up" />);
    fireEvent.change(screen.getByLabelText('Email'), { target: { value: 'new@example.test' } });
    fireEvent.change(screen.getByLabelText('Password'), { target: { value: 'long enough' } });
    fireEvent.click(screen.getByRole('button', { name: 'Create account' }));
    await flush();
    expect(screen.getByRole('status').textContent).toBe('Check your inbox to confirm your email, then sign in.');
    expect(screen.getByRole('button', { name: 'Sign in' })).toBeTruthy();
    expect((screen.getByLabelText('Email') as HTMLInputElement).value).toBe('new@example.test');
  });

  test("a failure shows the back end's text as an alert", async () => {
    const commands = await import('../../shell/bridge/commands');
    vi.mocked(commands.accountOauth).mockRejectedValueOnce(new Error('Another sign-in is already waiting. Finish or close it first.'));
    render(<AccountForm mode="in" />);
    fireEvent.click(screen.getByText('Continue with Google'));
    await flush();
    expect(screen.getByRole('alert').textContent).toBe('Another sign-in is already waiting. Finish or close it first.');
  });
});

describe('the profile', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  test('the first holder refreshes at once, then every 15 s until the last holder leaves', async () => {
    const { holdProfile } = await import('./account_profile');
    const commands = await import('../../shell/bridge/commands');
    const asked = vi.mocked(commands.accountProfile);
    asked.mockClear();
    const first = holdProfile();
    const second = holdProfile();
    expect(asked).toHaveBeenCalledTimes(1);
    await act(async () => void vi.advanceTimersByTime(14_999));
    expect(asked).toHaveBeenCalledTimes(1);
    await act(async () => void vi.advanceTimersByTime(1));
    expect(asked).toHaveBeenCalledTimes(2);
    first();
    await act(async () => void vi.advanceTimersByTime(15_000));
    expect(asked).toHaveBeenCalledTimes(3);
    second();
    await act(async () => void vi.advanceTimersByTime(60_000));
    expect(asked).toHaveBeenCalledTimes(3);
  });

  test('a picture that fails to load shows the initials', async () => {
    const { Avatar } = await import('./Avatar');
    const { container } = render(<Avatar profile={{ signedIn: true, email: 'ada@example.test', name: 'Ada King', avatar: 'https://pics.example.test/a.png' }} />);
    const img = container.querySelector('img')!;
    expect(img.getAttribute('referrerpolicy')).toBe('no-referrer');
    fireEvent.error(img);
    expect(container.querySelector('img')).toBeNull();
    expect(container.textContent).toBe('AK');
  });
});
