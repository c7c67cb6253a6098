// A modal dialog once it is open and has focused its first control, which it does 30 ms after it
// opens: text typed into another field before then can land in the control the focus moves to.

import type { Locator, Page } from 'playwright-core';

export async function settledDialog(page: Page): Promise<Locator> {
  const dialog = page.getByRole('dialog');
  await dialog.waitFor();
  await page.waitForFunction(() => document.querySelector('[role="dialog"]')?.contains(document.activeElement) ?? false);
  return dialog;
}
