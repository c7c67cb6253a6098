// The Phone Relay pane against the real relay: the program's test bridge on the account stand-in,
// the simulated phone app on the same account and its storage served in place of the cable
// (`--relay-outbox`), and nginx over TLS with a test CA that the program trusts beside the
// stand-in's. Signed out, the pane shows the relay's sign-in card; signed in there, the relay goes
// on. "Decline" sends the phone "pair_no"; the next code shows in two groups and "Codes match —
// Pair", with the phone's own approval, leads to "Paired" with the device rows, and "Enable
// Relay" to "Ready". A download with the relay on (this computer's path slow, the phone's fast)
// shows its card with the chunk map, and completes whole with its time saved. "Disconnect" leads
// to "Disconnected".
// Writes e2e/screenshots/relay-backend-{pairing,ready,downloading,downloading-card}.png (not committed).

import { createHash, randomBytes } from 'node:crypto';
import { mkdirSync } from 'node:fs';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { finiteAnimationsEnded } from './support/animations';
import { serviceFlags, standinPath, startStandIn, type StandIn } from './support/account_standin';
import { invokeIn, programPath, startBackend, type Backend } from './support/backend';
import { openBrowser, type OpenBrowser } from './support/chromium';
import { startNginx, type Nginx } from './support/nginx';
import { uiDir } from './support/page_server';
import { startPhoneApp, startPhoneStorage, type PhoneApp, type PhoneStorage } from './support/relay_phone';
import { makeTestCa } from './support/test_ca';

const shots = join(uiDir, 'e2e', 'screenshots');
const bound = { timeout: 60_000 };
const email = 'ada@example.test';
const password = 'correct horse';
const deviceId = 'phone-sim';
// Large enough that this computer alone, at its slow path's rate, would take far longer than the
// phone's share takes: 64 s over its 8 connections at 32 KiB/s each, twice the 30 s under which
// the program keeps a download to itself (at 64 KiB/s it was 32 s, and a computer slow to start
// its first offer, as under the thread checker, found the phone not worth it).
const fileSize = 16 * 1024 * 1024;
const slowRate = '32k';

const linkPill = (page: Page) => page.locator('[data-pill="link"]').textContent();

// Runs a wait; when it fails, the relay's snapshot and the phone's events go with the failure.
async function explained<T>(page: Page, phone: PhoneApp, wait: () => Promise<T>): Promise<T> {
  try {
    return await wait();
  } catch (error) {
    const snapshot = await invokeIn(page, 'relay_snapshot').catch((e: unknown) => String(e));
    const items = await page.evaluate(() => Object.values(window.__vanduItemStore!.getState().items)
      .map((i) => ({ status: i.status, error: i.error, downloaded: i.downloaded, relayCompatible: i.relayCompatible }))).catch((e: unknown) => String(e));
    throw new Error(`${String(error)}\nsnapshot: ${JSON.stringify(snapshot)}\nitems: ${JSON.stringify(items)}\n`
      + `phone: ${JSON.stringify(phone.events().slice(-20))}`);
  }
}

// The page's animations that end have ended: the pane's parts have entered and a changed pill's
// label has turned (for the pictures; the flows of dots go on).
const settled = (page: Page) => finiteAnimationsEnded(page);

describe.skipIf(!programPath || !standinPath)('the Phone Relay pane against the real relay', () => {
  let dir: string;
  let standin: StandIn;
  let nginx: Nginx;
  let storage: PhoneStorage;
  let phone: PhoneApp;
  let backend: Backend;
  let browser: OpenBrowser;
  let page: Page;
  let fileDigest: string;

  beforeAll(async () => {
    mkdirSync(shots, { recursive: true });
    dir = await mkdtemp(join(tmpdir(), 'vandu-e2e-relay-'));
    const ca = await makeTestCa(dir);
    [standin, nginx] = await Promise.all([startStandIn(['--email', email, '--password', password]), startNginx(slowRate, ca)]);
    const bytes = randomBytes(fileSize);
    fileDigest = createHash('sha256').update(bytes).digest('hex');
    await writeFile(join(nginx.root, 'f.bin'), bytes);
    storage = await startPhoneStorage(join(dir, 'phone'), deviceId);
    // The phone's "mobile" path: the same file, faster, each chunk still seconds long.
    phone = startPhoneApp({ service: standin.endpoint, key: standin.key, ca: standin.ca, email, password, deviceId,
      outbox: storage.outbox, routes: [[nginx.httpsUrl('/slow/'), nginx.url('/mobile/')]] });
    await phone.next('joined');
    // The run trusts one bundle: the stand-in's authority and the test CA of nginx's certificate.
    const bundle = join(dir, 'trusted.pem');
    await writeFile(bundle, (await readFile(standin.ca, 'utf8')) + (await readFile(ca.ca, 'utf8')));
    [backend, browser] = await Promise.all([
      startBackend(() => ({}), programPath, [...serviceFlags({ ...standin, ca: bundle }), '--relay-outbox', storage.url]),
      openBrowser(),
    ]);
    page = await browser.newPage();
    await page.setViewportSize({ width: 1280, height: 900 });
    await page.goto(backend.pageUrl('main', '#/'));
    await page.locator('.sidebar [data-entry="relay"]').click(bound);
    await page.locator('[data-region="relay-pane"]').waitFor(bound);
  });

  afterAll(async () => {
    await browser?.close();
    await backend?.close();
    await phone?.close();
    await storage?.close();
    await nginx?.close();
    standin?.child.stdin?.end();
    if (dir) await rm(dir, { recursive: true, force: true });
  });

  test('signed out, the pane shows the relay sign-in card; signing in there makes it go', async () => {
    const card = page.locator('[data-card="relay-sign-in"]');
    await card.waitFor(bound);
    expect(await card.locator('.relay-signin-card__title').textContent()).toBe('Sign in to use Relay');
    await card.getByLabel('Email').fill(email);
    await card.getByLabel('Password').fill(password);
    await card.locator('.account-form__submit').click();
    await card.waitFor({ state: 'detached', ...bound });
    // the relay is available to the account: its "Relay unavailable" fold stays closed
    expect(await page.locator('.relay-fold').getAttribute('aria-hidden')).toBe('true');
    await expect.poll(() => linkPill(page), bound).not.toBe('Unavailable');
  });

  test('"Decline" sends the phone "pair_no"', async () => {
    // The relay offers a pairing once it has joined the channel with the phone online on the
    // cable; the phone answers with its code.
    const offered = await phone.next('code', 60_000);
    const code = String(offered.code);
    await expect.poll(() => page.locator('[data-code] span').allTextContents(), bound).toEqual([code.slice(0, 3), code.slice(3)]);
    await page.getByRole('button', { name: 'Decline' }).click();
    await phone.next('declined_here', 30_000);
  });

  test('the code in two groups; "Codes match — Pair" with the phone\'s approval, then "Enable Relay", leads to "Ready"', async () => {
    const offered = await phone.next('code', 60_000);
    const code = String(offered.code);
    expect(code).toMatch(/^\d{6}$/);
    const shown = page.locator('[data-code]');
    await expect.poll(() => shown.locator('span').allTextContents(), bound).toEqual([code.slice(0, 3), code.slice(3)]);
    await page.getByText('Check this code matches your phone').waitFor();
    await expect.poll(() => linkPill(page)).toBe('Pairing');
    await settled(page);
    await page.screenshot({ path: join(shots, 'relay-backend-pairing.png') });

    await page.getByRole('button', { name: 'Codes match — Pair' }).click();
    phone.control('approve');
    await phone.next('approved', 30_000);
    await phone.next('paired', 60_000);
    // A fresh relay is paired but off until "Enable Relay", which a linked phone allows.
    await expect.poll(() => linkPill(page), bound).toBe('Paired');
    const enable = page.getByRole('button', { name: 'Enable Relay' });
    await expect.poll(() => enable.isEnabled(), bound).toBe(true);
    await enable.click();
    await explained(page, phone, () => expect.poll(() => linkPill(page), bound).toBe('Ready'));
    const device = page.locator('[data-part="device"]');
    await expect.poll(() => device.textContent(), bound).toContain('Simulated phone');
    expect(await device.textContent()).toContain('Connected · Pixel 8');
    expect(await device.textContent()).toContain('Phone online');
    expect(await page.locator('[data-code]').count()).toBe(0);
    // the phone reports its own connection as separate from this computer's
    await expect.poll(() => page.locator('[data-pill="network"]').textContent(), bound).toBe('Separate connections');
    await settled(page);
    await page.screenshot({ path: join(shots, 'relay-backend-ready.png') });
  });

  test('a relayed download shows its chunk map and completes whole with its time saved', async () => {
    const out = join(backend.work, 'out');
    const list = join(dir, 'relayed.json');
    await writeFile(list, JSON.stringify({ items: [{ url: nginx.httpsUrl('/slow/f.bin'), saveDir: out }] }));
    expect(await invokeIn(page, 'import_list', { path: list })).toBe(1);
    const itemIds = () => page.evaluate(() => Object.keys(window.__vanduItemStore!.getState().items));
    await expect.poll(async () => (await itemIds()).length).toBe(1);
    // Every text the link pill shows from now on (a phone's lease may end between two reads).
    await page.evaluate(() => {
      const seen: string[] = [];
      (window as unknown as { seenLinks: string[] }).seenLinks = seen;
      const pill = document.querySelector('[data-pill="link"]')!;
      new MutationObserver(() => seen.push(pill.textContent ?? '')).observe(pill, { subtree: true, childList: true, characterData: true });
    });
    const seenLinks = () => page.evaluate(() => (window as unknown as { seenLinks: string[] }).seenLinks);
    await invokeIn(page, 'start_items', { ids: await itemIds() });

    const card = page.locator('[data-relay-download]');
    await explained(page, phone, () => card.waitFor(bound));
    await explained(page, phone, () => phone.next('assigned', 60_000));
    // One cell or more: the phone's first chunk is the half of the segment it splits, so a chunk
    // taken before this computer has opened its other connections is the file's second half, and
    // what is left is then too little for another.
    await explained(page, phone, () => expect.poll(() => card.locator('.relay-cell').count(), bound).toBeGreaterThan(0));
    await expect.poll(seenLinks, bound).toContain('Downloading');
    // the phone's first chunk in the file, for the pictures (the map's cells, not its legend)
    await explained(page, phone, () => expect.poll(
      () => card.locator('.relay-cell.relay-cell--phone[data-state="committed"]').count(), bound).toBeGreaterThan(0));
    await settled(page);
    await page.screenshot({ path: join(shots, 'relay-backend-downloading.png') });
    await card.screenshot({ path: join(shots, 'relay-backend-downloading-card.png') });

    await explained(page, phone, () => expect.poll(() => card.getAttribute('data-state'), { timeout: 120_000 }).toBe('completed'));
    await card.locator('.time-saved').waitFor(bound);
    expect(await card.locator('.relay-download__percent').textContent()).toBe('100%');
    expect(await card.locator('.relay-cell.relay-cell--phone[data-state="committed"]').count()).toBeGreaterThan(0);
    // The relay's card completes with the last chunk; the item completes once its file is in place.
    const [id] = await itemIds();
    await expect.poll(() => page.evaluate((item) => window.__vanduItemStore!.getState().items[item]?.status, id), bound)
      .toBe('completed');
    const written = await readFile(join(out, 'f.bin'));
    expect(createHash('sha256').update(written).digest('hex')).toBe(fileDigest);
  });

  test('"Disconnect" leads to "Disconnected"', async () => {
    // The phone is unplugged first (it stays online, so the link stays up): a phone that is still
    // plugged in and online is offered a new pairing as soon as it is no longer known, and the
    // pill may turn to "Pairing" before the page has read "Disconnected".
    await storage.close();
    await explained(page, phone, () => expect.poll(async () => {
      const snapshot = await invokeIn(page, 'relay_snapshot') as { usb?: { connected?: boolean } };
      return snapshot.usb?.connected;
    }, bound).toBe(false));
    expect(await linkPill(page)).not.toBe('Disconnected');
    await page.getByRole('button', { name: 'Disconnect' }).click();
    await expect.poll(() => linkPill(page), bound).toBe('Disconnected');
    expect(await page.locator('[data-part="device"]').count()).toBe(0);
  });
});
