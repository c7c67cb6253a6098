// The account views against the real back end through the program's test bridge and the account
// service's stand-in: a password sign-in and sign-out in the sheet, a sign-up that waits for the
// address to be confirmed, and "Continue with Google", where the test plays the browser: the
// program reports the address it opens on the control connection, Chromium goes there, follows
// the service's redirect to the program's listener and lands on the signed-in page; with the
// listener's port taken, the sheet says so.

import { mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { followWindows } from '../../../testing/gui/bridge_windows.mjs';
import { serviceFlags, standinPath, startStandIn, type StandIn } from './support/account_standin';
import { programPath, startBackend, type Backend } from './support/backend';
import { openBrowser } from './support/chromium';

const shots = join(dirname(fileURLToPath(import.meta.url)), 'screenshots');

async function shot(page: Page, name: string) {
  mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: join(shots, name) });
}

async function openAccountSheet(page: Page) {
  await page.locator('.account-button').click();
  await page.locator('.account-sheet[data-account]:not([data-account="pending"])').waitFor({ timeout: 30_000 });
  await settled(page);
}

// What the program logged (its data folder's logs), for a failure's message.
function programLog(backend: Backend): string {
  const folder = join(backend.work, 'data', 'logs');
  try {
    return readdirSync(folder).sort().map((name) => readFileSync(join(folder, name), 'utf8')).join('');
  } catch (error) {
    return `(no log: ${String(error)})`;
  }
}

// The sheet once its opening animation has run.
async function settled(page: Page) {
  await page.getByRole('dialog').waitFor();
  await page.waitForFunction(() => (document.querySelector('[role="dialog"]')?.getAnimations({ subtree: true }) ?? [])
    .every((a) => a.playState !== 'running' || a.effect?.getTiming().iterations === Infinity));
}

describe.skipIf(!programPath || !standinPath)('the account views against the real back end', () => {
  let standin: StandIn;
  let backend: Backend;
  let browser: Awaited<ReturnType<typeof openBrowser>>;

  beforeAll(async () => {
    standin = await startStandIn(['--email', 'ada@example.test', '--password', 'correct horse', '--name', 'Ada King Lovelace',
      '--avatar', 'https://pics.example.test/ada.png', '--confirm-signups']);
    [backend, browser] = await Promise.all([startBackend(() => ({}), programPath, serviceFlags(standin)), openBrowser()]);
  });

  afterAll(async () => {
    await browser?.close();
    await backend?.close();
    standin?.child.stdin?.end();
  });

  test('a password sign-in shows the initials and the name, then signs out', async () => {
    const page = await browser.newPage();
    await page.setViewportSize({ width: 1180, height: 760 });
    await page.goto(backend.pageUrl('main', '#/'));
    await expect.poll(() => page.locator('.account-button__label').textContent()).toBe('Sign in');
    await openAccountSheet(page);
    await shot(page, 'account-sheet-signed-out.png');
    await page.getByLabel('Email').fill('  ada@example.test ');
    await page.getByLabel('Password').fill('correct horse');
    await page.locator('.account-form__submit').click();
    await page.locator('.account-sheet[data-account="signed-in"]').waitFor({ timeout: 30_000 });
    // The pages load nothing from the web: the picture fails and the initials show.
    await expect.poll(() => page.locator('.account-sheet .avatar__initials').textContent()).toBe('AK');
    expect(await page.locator('.account-sheet .avatar img').count()).toBe(0);
    expect(await page.locator('.account-sheet__name').textContent()).toBe('Ada King Lovelace');
    expect(await page.locator('.account-sheet__email').textContent()).toBe('ada@example.test');
    // The sidebar's account button shows the same initials and the name.
    const button = page.locator('.account-button');
    expect(await button.locator('.avatar__initials').textContent()).toBe('AK');
    expect(await button.locator('.account-button__label').textContent()).toBe('Ada King Lovelace');
    expect(await button.getAttribute('aria-label')).toBe('Account');
    await shot(page, 'account-sheet-signed-in.png');
    await page.getByRole('button', { name: 'Sign out' }).click();
    await page.locator('.account-sheet[data-account="signed-out"]').waitFor({ timeout: 30_000 });
    await page.close();
  });

  test('a sign-up waiting for confirmation turns the form to "Sign in" with its note', async () => {
    const page = await browser.newPage();
    await page.setViewportSize({ width: 1180, height: 760 });
    await page.goto(backend.pageUrl('main', '#/'));
    await openAccountSheet(page);
    await page.getByRole('button', { name: 'Create account' }).click();
    await page.getByLabel('Email').fill('new@example.test');
    await page.getByLabel('Password').fill('long enough');
    await page.locator('.account-form__submit').click();
    await expect.poll(() => page.locator('.account-form__note--ok').textContent())
      .toBe('Check your inbox to confirm your email, then sign in.');
    expect(await page.locator('.account-form__submit').textContent()).toBe('Sign in');
    expect(await page.locator('.account-sheet').getAttribute('data-account')).toBe('signed-out');
    await page.close();
  });

  test('"Continue with Google" with the callback port taken names the port in an alert', async () => {
    const holder = createServer();
    await new Promise<void>((resolve, reject) => {
      holder.once('error', reject);
      holder.listen(47830, '127.0.0.1', resolve);
    });
    try {
      const page = await browser.newPage();
      await page.setViewportSize({ width: 1180, height: 760 });
      await page.goto(backend.pageUrl('main', '#/'));
      await openAccountSheet(page);
      await page.getByRole('button', { name: 'Continue with Google' }).click();
      await expect.poll(() => page.locator('.account-form__google, .account-form__note[role="alert"]').allTextContents())
        .toEqual(['Continue with Google', 'Port 47830, which the browser sign-in needs, is in use on this computer. '
          + 'Try again in a minute, or close the program that uses it.']);
      expect(await page.locator('.account-sheet').getAttribute('data-account')).toBe('signed-out');
      await page.close();
    } finally {
      await new Promise((resolve) => holder.close(resolve));
    }
  });

  test('"Continue with Google" signs in through the browser', async () => {
    const windows = await followWindows(browser.browser, { url: backend.origin, token: backend.token });
    const page = await browser.newPage();
    await page.setViewportSize({ width: 1180, height: 760 });
    await page.goto(backend.pageUrl('main', '#/'));
    await openAccountSheet(page);
    const before = windows.frames.length;
    await page.getByRole('button', { name: 'Continue with Google' }).click();
    // The button waits while the browser signs in, with no note beside it. (The waiting text also
    // shows for the round trip of a start that fails; the address the program opens, awaited next,
    // is what tells the start went through.)
    await expect.poll(() => page.locator('.account-form__google, .account-form__note').allTextContents())
      .toEqual(['Continue in your browser…']);
    const frame = await windows.until((f, index) => index >= before && typeof f.opened === 'string').catch(
      async (error: Error) => {
        const sheet = await page.locator('.account-form__google, .account-form__note').allTextContents();
        throw new Error(`${error.message}\nthe sheet: ${JSON.stringify(sheet)}\nthe program's log:\n${programLog(backend)}`);
      });
    const opened = frame.opened!;
    expect(opened.startsWith(`${standin.endpoint}/auth/v1/authorize?provider=google&redirect_to=http%3A%2F%2F127.0.0.1%3A47830%2Fauth%2Fcallback%3Fstate%3D`)).toBe(true);
    // The user's browser: it trusts the service's certificate as a browser trusts the real one.
    const tabContext = await browser.browser.newContext({ ignoreHTTPSErrors: true });
    const tab = await tabContext.newPage();
    await tab.goto(opened);
    expect(tab.url().startsWith('http://127.0.0.1:47830/auth/callback?state=')).toBe(true);
    expect(await tab.locator('p').textContent()).toBe("You're signed in to Vandu. You can close this tab and return to the app.");
    await page.locator('.account-sheet[data-account="signed-in"]').waitFor({ timeout: 30_000 });
    await tabContext.close();
    await windows.close();
    await page.close();
  });
});
