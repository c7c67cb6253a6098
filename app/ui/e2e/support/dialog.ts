// A modal dialog once it is open and has focused its first control, which it does 30 ms after it
// opens: text typed into another field before then can land in the control the focus moves to.

import type { Locator, Page } from 'playwright-core';

export async function settledDialog(page: Page): Promise<Locator> {
  const dialog = page.getByRole('dialog');
  await dialog.waitFor();
  await page.waitForFunction(() => document.querySelector('[role="dialog"]')?.contains(document.activeElement) ?? false);
  return dialog;
}

// The same on the page clock, which moves only when stepped: steps it 50 ms at a time until the
// dialog holds the focus.
export async function settledDialogOnClock(page: Page): Promise<void> {
  for (let step = 0; step < 200; step++) {
    if (await page.evaluate(() => document.querySelector('[role="dialog"]')?.contains(document.activeElement) ?? false)) return;
    await page.clock.runFor(50);
  }
  throw new Error('the dialog did not take the focus');
}
