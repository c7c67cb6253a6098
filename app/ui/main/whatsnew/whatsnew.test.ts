import { describe, expect, test } from 'vitest';
import { announceNewVersion, type Greeting, type GreetingEnv } from './announce';
import { isNewerVersion } from './version';

describe('isNewerVersion', () => {
  test.each([
    ['1.0.10', '1.0.9', true],
    ['1.0.9', '1.0.10', false],
    ['1.1.0-beta.2', '1.1.0', false],
    ['1.1.0', '1.1.0-beta.2', false],
    ['1.2', '1.2.0', false],
    ['1.2.0', '1.2', false],
    ['1.2.1', '1.2', true],
    ['2', '1.99.99', true],
    ['1.x.3', '1.0.2', true],
    ['', '0.0.1', false],
  ])('%s newer than %s: %s', (a, b, newer) => {
    expect(isNewerVersion(a, b)).toBe(newer);
  });
});

// A page whose visibility, open sheet, shown sheets and recorded versions the test holds.
function fakePage({ visible = true, sheetOpen = false } = {}) {
  const page = {
    visible, sheetOpen, opened: 0, recorded: [] as string[], waiting: [] as (() => void)[],
    show() {
      page.visible = true;
      for (const run of page.waiting.splice(0)) run();
    },
  };
  const env: GreetingEnv = {
    visible: () => page.visible,
    onVisible: (run) => {
      page.waiting.push(run);
      return () => void (page.waiting = page.waiting.filter((r) => r !== run));
    },
    sheetOpen: () => page.sheetOpen,
    openSheet: () => {
      page.opened += 1;
      page.sheetOpen = true;
    },
    recordSeen: (version) => void page.recorded.push(version),
  };
  return { page, env };
}

const done = (version: string, lastSeenVersion: string): Greeting => ({ version, lastSeenVersion, onboardingDone: true });

describe('announceNewVersion', () => {
  test('1.0.9 after 1.0.8 with onboarding done opens the sheet once and records 1.0.9', () => {
    const { page, env } = fakePage();
    announceNewVersion(done('1.0.9', '1.0.8'), env);
    expect(page).toMatchObject({ opened: 1, recorded: ['1.0.9'] });
    // The saved version comes back: nothing more.
    announceNewVersion(done('1.0.9', '1.0.9'), env);
    expect(page).toMatchObject({ opened: 1, recorded: ['1.0.9'] });
  });

  test.each([
    ['a downgrade: 1.0.9 after 1.0.10', done('1.0.9', '1.0.10')],
    ['a pre-release of the seen version', done('1.1.0-beta.2', '1.1.0')],
    ['a first start', { version: '1.0.9', lastSeenVersion: '', onboardingDone: false }],
    ['an update before onboarding was finished', { version: '1.0.9', lastSeenVersion: '1.0.8', onboardingDone: false }],
  ])('%s records the version and opens nothing', (_name, input) => {
    const { page, env } = fakePage();
    announceNewVersion(input, env);
    expect(page).toMatchObject({ opened: 0, recorded: [input.version] });
  });

  test('onboarding done with nothing seen yet greets', () => {
    const { page, env } = fakePage();
    announceNewVersion(done('1.0.9', ''), env);
    expect(page).toMatchObject({ opened: 1, recorded: ['1.0.9'] });
  });

  test('with the settings sheet open the version is recorded and the sheet not opened', () => {
    const { page, env } = fakePage({ sheetOpen: true });
    announceNewVersion(done('1.0.9', '1.0.8'), env);
    expect(page).toMatchObject({ opened: 0, recorded: ['1.0.9'] });
  });

  test('a hidden page greets when it becomes visible, not before', () => {
    const { page, env } = fakePage({ visible: false });
    announceNewVersion(done('1.0.9', '1.0.8'), env);
    expect(page).toMatchObject({ opened: 0, recorded: [] });
    page.show();
    expect(page).toMatchObject({ opened: 1, recorded: ['1.0.9'] });
  });

  test('a greeting stopped while waiting (its inputs changed) never opens', () => {
    const { page, env } = fakePage({ visible: false });
    const stop = announceNewVersion(done('1.0.9', '1.0.8'), env);
    stop();
    page.show();
    expect(page).toMatchObject({ opened: 0, recorded: [] });
  });
});
