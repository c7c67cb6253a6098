// The settings sheet on the page clock: opened at a section once it holds the focus, and a
// choice made in one of its selects once the menu has opened.

import type { Page } from 'playwright-core';
import { settledDialogOnClock } from './dialog';

export async function openSettingsOnClock(page: Page, section: string): Promise<void> {
  await page.evaluate((s) => window.__vanduUiStore!.getState().openSheet({ kind: 'settings', section: s }), section);
  await settledDialogOnClock(page);
}

export async function pickOnClock(page: Page, select: string, option: string): Promise<void> {
  await page.getByRole('button', { name: select }).click();
  await page.clock.runFor(400);
  await page.getByRole('menuitemcheckbox', { name: option }).click();
}
