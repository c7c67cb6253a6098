// The Phone Relay pane on the mock's scripted phone: the sidebar entry opens it and "Downloads"
// goes back; the pairing code in two groups, "Codes match — Pair" leading to "Ready" with the
// device rows; "Decline"; a relayed download with its chunk map, completing with the time saved;
// "Disconnect". Writes e2e/screenshots/relay-{pairing,ready,downloading,downloading-card,same-network-light}.png (not committed).

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, test } from 'vitest';
import type { MockSetup } from '../shell/bridge/mock/mock_transport';
import { finiteAnimationsEnded } from './support/animations';
import { openPage } from './support/open_page';
import { uiDir } from './support/page_server';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();
const shots = join(uiDir, 'e2e', 'screenshots');
beforeAll(() => mkdirSync(shots, { recursive: true }));

const open = (relay: MockSetup['relay'], settings: Record<string, unknown> = {}) =>
  openPage(suite.browser, suite.origin, '#/', { shown: '.sidebar', setup: { relay, settings }, viewport: { width: 1280, height: 900 } });

const pane = (page: Page) => page.locator('[data-region="relay-pane"]');
const linkPill = (page: Page) => page.locator('[data-pill="link"]').textContent();
const sentCommands = (page: Page) => page.evaluate(() =>
  window.__vanduMock!.log.filter((c) => c.cmd === 'relay_command').map((c) => (c.args as { command: string }).command));

async function openRelayPane(page: Page) {
  await page.getByRole('button', { name: 'Phone Relay' }).click();
  await pane(page).waitFor();
}

// The pane's parts have entered (for the pictures).
const entered = (page: Page) => finiteAnimationsEnded(page, '.relay-enter');

describe('the Phone Relay pane', () => {
  test('"Phone Relay" opens the pane and "Downloads" goes back', async () => {
    const page = await open({ start: 'ready' });
    // the sidebar's dot follows the link once the first snapshot is in
    await expect.poll(() => page.locator('[data-entry="relay"] .relay-link-dot').getAttribute('data-tone')).toBe('ok');
    await openRelayPane(page);
    expect(await page.locator('[data-entry="relay"]').getAttribute('aria-current')).toBe('page');
    await page.getByRole('button', { name: 'Downloads', exact: true }).click();
    await page.locator('[data-region="relay-pane"]').waitFor({ state: 'detached' });
    expect(await page.evaluate(() => window.__vanduUiStore!.getState().pane)).toBe('downloads');
    expect(await page.locator('[data-entry="relay"]').getAttribute('aria-current')).toBeNull();
    await page.context().close();
  });

  test('pairing, ready, a relayed download to its time saved, and "Disconnect"', async () => {
    const page = await open({ start: 'pairing', code: '482913' });
    await openRelayPane(page);
    const code = page.locator('[data-code]');
    await code.waitFor();
    expect(await code.locator('span').allTextContents()).toEqual(['482', '913']);
    await expect.poll(() => linkPill(page)).toBe('Pairing');
    await page.getByText('Check this code matches your phone').waitFor();
    await entered(page);
    await page.screenshot({ path: join(shots, 'relay-pairing.png') });

    await page.getByRole('button', { name: 'Codes match — Pair' }).click();
    await expect.poll(() => linkPill(page)).toBe('Ready');
    const device = page.locator('[data-part="device"]');
    await expect.poll(() => device.textContent()).toContain('Pixel 8');
    expect(await device.textContent()).toContain('Connected · Pixel 8 (MTP)');
    expect(await page.locator('[data-code]').count()).toBe(0);
    await page.screenshot({ path: join(shots, 'relay-ready.png') });

    await page.getByRole('button', { name: 'Enable Relay' }).click();
    const card = page.locator('[data-relay-download]');
    await card.waitFor();
    // a moment with chunks in several states, held still for the picture
    await expect.poll(() => card.locator('.relay-cell[data-state="committed"]').count()).toBeGreaterThan(1);
    await page.evaluate(() => window.__vanduMock!.hold('relay_snapshot'));
    await expect.poll(() => linkPill(page)).toBe('Downloading');
    await page.screenshot({ path: join(shots, 'relay-downloading.png') });
    await card.screenshot({ path: join(shots, 'relay-downloading-card.png') });
    await page.evaluate(() => window.__vanduMock!.release('relay_snapshot'));

    await expect.poll(() => card.getAttribute('data-state'), { timeout: 30_000 }).toBe('completed');
    await card.locator('.time-saved').waitFor();
    expect(await card.locator('.relay-download__percent').textContent()).toBe('100%');
    await expect.poll(() => linkPill(page)).toBe('Ready');

    await page.getByRole('button', { name: 'Disconnect' }).click();
    await expect.poll(() => linkPill(page)).toBe('Disconnected');
    expect(await sentCommands(page)).toEqual(['approve_pairing', 'enable', 'disconnect']);
    await page.context().close();
  });

  test('in the light theme, a paired phone on the same connection', async () => {
    const page = await open({ start: 'ready', independence: 'likely_same' }, { appearance: { theme: 'light' } });
    await openRelayPane(page);
    await page.locator('[data-part="same-network"]').waitFor();
    await entered(page);
    await page.screenshot({ path: join(shots, 'relay-same-network-light.png') });
    await page.getByRole('button', { name: 'Continue anyway' }).click();
    await page.locator('[data-part="same-network"]').waitFor({ state: 'detached' });
    expect(await sentCommands(page)).toEqual(['acknowledge_same_network']);
    await page.context().close();
  });

  test('"Decline" drops the pairing', async () => {
    const page = await open({ start: 'pairing' });
    await openRelayPane(page);
    await page.getByRole('button', { name: 'Decline' }).click();
    await expect.poll(() => linkPill(page)).toBe('Disconnected');
    expect(await page.locator('[data-code]').count()).toBe(0);
    expect(await sentCommands(page)).toEqual(['reject_pairing']);
    await page.context().close();
  });
});
