// The sign-in prompt on the mock back end, on the page clock. The back end's relay gives no
// snapshot yet, so the scenario hands the window's relay store one with a signed-out account:
// the prompt opens 700 ms later, once per run, and never after "Don't ask again".

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, test } from 'vitest';
import { openPage } from './support/open_page';
import { uiDir } from './support/page_server';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();
const shots = join(uiDir, 'e2e', 'screenshots');
beforeAll(() => mkdirSync(shots, { recursive: true }));

const open = (storage: Record<string, string> = {}) =>
  openPage(suite.browser, suite.origin, '#/', { shown: '.sidebar', clock: true, storage, setup: { answer: { app_run_id: 5 } },
    viewport: { width: 1180, height: 760 } });

// The relay's first snapshot: there, its account signed out.
const snapshotSignedOut = (page: Page) => page.evaluate(() => {
  const store = window.__vanduRelayStore!;
  store.setState({ snap: { ...store.getState().snap, source: 'service', account: { signedIn: false, email: null } } as never });
});

const prompt = (page: Page) => page.getByRole('dialog', { name: 'Sign in to Vandu' });

describe('the sign-in prompt', () => {
  test('opens 700 ms after the first snapshot with a signed-out account', async () => {
    const page = await open();
    await page.clock.runFor(3000);
    expect(await prompt(page).count()).toBe(0);
    await snapshotSignedOut(page);
    await page.clock.runFor(600);
    expect(await prompt(page).count()).toBe(0);
    await page.clock.runFor(200);
    await prompt(page).waitFor();
    await expect.poll(() => page.evaluate(() => window.localStorage.getItem('vandu.signinPrompt.run'))).toBe('5');
    await page.clock.runFor(1000);
    await page.screenshot({ path: join(shots, 'signin-prompt.png') });
    await page.getByRole('button', { name: 'Create account' }).click();
    await page.getByRole('dialog', { name: 'Create your Vandu account' }).waitFor();
    await page.context().close();
  });

  test('not in a run it was shown in, nor after "Don\'t ask again"', async () => {
    const stored: Record<string, string>[] = [{ 'vandu.signinPrompt.run': '5' }, { 'vandu.signinPrompt.never': '1' }];
    for (const storage of stored) {
      const page = await open(storage);
      await snapshotSignedOut(page);
      await page.clock.runFor(5000);
      expect(await prompt(page).count()).toBe(0);
      await page.context().close();
    }
  });
});
