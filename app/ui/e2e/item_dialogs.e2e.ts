// The item dialogs and the batch builder in the built main window on the mock: what Properties
// saves (nothing, a login, a cleared checksum) and keeps after a refusal; the speed limit read,
// shown and applied; the delete dialog's forms and its order (closed, then deleted); a new
// address that resumes the download; the builder's preview, source and failure. Screenshots go
// to e2e/screenshots/ (not committed).

import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import type { DownloadItem } from '../shell/records/generated';
import { settledDialog } from './support/dialog';
import { sampleItems } from './support/sample_items';
import { afterGuide } from './support/open_page';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();

// Nothing running, so nothing moves while the test looks; s7 carries a checksum.
const still = (): DownloadItem[] =>
  sampleItems().map((i) => ({
    ...i, status: i.status === 'completed' ? 'completed' : i.status === 'failed' ? 'failed' : 'paused',
    checksum: i.id === 's7' ? 'sha256:00ff' : null,
  }));

async function mainWindow(settings: Record<string, unknown> = {}): Promise<Page> {
  const page = await suite.browser.newPage();
  await page.setViewportSize({ width: 1200, height: 760 });
  await page.addInitScript((setup: unknown) => (window.__vanduMockSetup = setup as never), afterGuide({ items: still(), settings } as never) as unknown);
  await page.addInitScript(() => window.localStorage.setItem('nuvex.ui', '{"bottomOpen":false}'));
  await page.goto(`${suite.origin}/index.html#/`);
  await page.locator('[data-row-id]').first().waitFor();
  return page;
}

const sent = (page: Page, cmd: string) =>
  page.evaluate((c) => window.__vanduMock!.log.filter((call) => call.cmd === c).map((call) => call.args), cmd);
const open = (page: Page, dialog: unknown) => page.evaluate((d) => window.__vanduUiStore!.getState().openDialog(d as never), dialog);
const dialogCount = (page: Page) => page.getByRole('dialog').count();
const item = (page: Page, id: string) => page.evaluate((i) => window.__vanduItemStore!.getState().items[i]!, id);
const select = (page: Page, id: string) => page.locator(`[data-row-id="${id}"] .cell--name`).click();

describe('Properties', () => {
  test('Save without changes sends nothing; a user name alone goes with an empty password; an emptied checksum is null', async () => {
    const page = await mainWindow();
    await select(page, 's7');
    await page.keyboard.press('F2');
    let dialog = await settledDialog(page);
    expect(await dialog.getByLabel('File name').inputValue()).toBe('holiday-photos-2025.zip');
    expect(await dialog.getByLabel('Checksum').inputValue()).toBe('sha256:00ff');
    await page.screenshot({ path: 'e2e/screenshots/dialog-properties.png' });
    await dialog.getByRole('button', { name: 'Save' }).click();
    await expect.poll(() => dialogCount(page)).toBe(0);
    expect(await sent(page, 'update_item')).toEqual([]);

    await page.keyboard.press('F2');
    dialog = await settledDialog(page);
    await dialog.getByLabel('User name').fill('me');
    await dialog.getByLabel('Checksum').fill('');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await expect.poll(() => dialogCount(page)).toBe(0);
    expect(await sent(page, 'update_item')).toEqual([{ id: 's7', patch: { checksum: null, username: 'me', password: '' } }]);
    await expect.poll(() => item(page, 's7').then((i) => i.checksum)).toBeNull();
    await page.close();
  });

  test('a refused save shows "Could not save the changes" and keeps the input; the stepper stops at the setting', async () => {
    const page = await mainWindow({ downloads: { maxConnections: 9 } });
    await page.evaluate(() => window.__vanduMock!.fail('update_item', 'disk is read-only'));
    await open(page, { kind: 'properties', id: 's7' });
    const dialog = await settledDialog(page);
    await dialog.getByLabel('File name').fill('renamed.zip');
    const more = dialog.getByRole('button', { name: 'Increase connections' });
    await more.click();
    expect(await more.isDisabled()).toBe(true);
    expect(await dialog.getByLabel('Connections', { exact: true }).inputValue()).toBe('9');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await page.locator('.toast', { hasText: 'Could not save the changes' }).waitFor();
    expect(await page.locator('.toast', { hasText: 'disk is read-only' }).count()).toBe(1);
    expect(await dialogCount(page)).toBe(1);
    expect(await dialog.getByLabel('File name').inputValue()).toBe('renamed.zip');
    expect(await sent(page, 'update_item')).toEqual([{ id: 's7', patch: { fileName: 'renamed.zip', connections: 9 } }]);
    await page.close();
  });
});

describe('Speed limit', () => {
  test('"1.5M" is sent as 1572864 and shown as "1.5 MB/s"; "No limit" removes the limit at once', async () => {
    const page = await mainWindow();
    await page.locator('[data-row-id="s7"] .cell--name').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Speed limit…' }).click();
    const dialog = await settledDialog(page);
    const field = dialog.getByLabel('Maximum speed');
    expect(await field.getAttribute('placeholder')).toBe('Unlimited');
    await field.fill('1.5M');
    await field.press('Enter');
    expect(await field.inputValue()).toBe('1.5 MB/s');
    await field.fill('2M');
    // Apply reads a field that was not left yet.
    await dialog.getByRole('button', { name: 'Apply' }).click();
    await expect.poll(() => dialogCount(page)).toBe(0);
    expect(await sent(page, 'update_item')).toEqual([{ id: 's7', patch: { speedLimit: 2097152 } }]);
    await page.locator('.toast', { hasText: 'Limited to 2.0 MB/s' }).waitFor();

    // "No limit" is the choice and its application: sent, closed, said.
    await page.locator('[data-row-id="s7"] .cell--name').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Speed limit…' }).click();
    const again = await settledDialog(page);
    expect(await again.getByLabel('Maximum speed').inputValue()).toBe('2.0 MB/s');
    await again.getByRole('button', { name: 'No limit' }).click();
    await expect.poll(() => dialogCount(page)).toBe(0);
    expect((await sent(page, 'update_item')).at(-1)).toEqual({ id: 's7', patch: { speedLimit: 0 } });
    await page.locator('.toast', { hasText: 'Speed limit removed' }).waitFor();
    await page.close();
  });

  test('the chip of the value is marked; Apply on three ids sends three calls and one toast', async () => {
    const page = await mainWindow();
    await page.evaluate(() => window.__vanduInvoke!('update_item', { id: 's5', patch: { speedLimit: 5242880 } }));
    await expect.poll(() => item(page, 's5').then((i) => i.speedLimit)).toBe(5242880);
    await open(page, { kind: 'speedLimit', ids: ['s5', 's6', 's7'] });
    const dialog = await settledDialog(page);
    expect(await dialog.getByText('Applies to 3 downloads.').count()).toBe(1);
    expect(await dialog.getByLabel('Maximum speed').inputValue()).toBe('5.0 MB/s');
    expect(await dialog.locator('[aria-pressed="true"]').allTextContents()).toEqual(['5 MB/s']);
    await page.screenshot({ path: 'e2e/screenshots/dialog-speed-limit.png' });
    await dialog.getByRole('button', { name: '256 KB/s' }).click();
    expect(await dialog.locator('[aria-pressed="true"]').allTextContents()).toEqual(['256 KB/s']);
    await dialog.getByRole('button', { name: 'Apply' }).click();
    await expect.poll(() => dialogCount(page)).toBe(0);
    await expect.poll(async () => (await sent(page, 'update_item')).slice(1))
      .toEqual(['s5', 's6', 's7'].map((id) => ({ id, patch: { speedLimit: 262144 } })));
    await page.locator('.toast', { hasText: 'Limited to 256 KB/s' }).waitFor();
    expect(await page.locator('.toast').count()).toBe(1);
    await page.close();
  });

  test('a refused limit shows "Could not set the limit" and no "Limited to"; the dialog closes', async () => {
    const page = await mainWindow();
    await page.evaluate(() => window.__vanduMock!.fail('update_item', 'unknown item: s6'));
    await open(page, { kind: 'speedLimit', ids: ['s6'] });
    const dialog = await settledDialog(page);
    expect(await dialog.getByText('Applies to this download only, on top of the global limiter.').count()).toBe(1);
    await dialog.getByRole('button', { name: '1 MB/s' }).click();
    await dialog.getByRole('button', { name: 'Apply' }).click();
    await page.locator('.toast', { hasText: 'Could not set the limit' }).waitFor();
    await expect.poll(() => dialogCount(page)).toBe(0);
    expect(await page.locator('.toast', { hasText: 'Limited to' }).count()).toBe(0);
    await page.close();
  });
});

describe('Delete', () => {
  test('Shift+Delete asks "Delete with files?" without a checkbox; confirming closes first, then deletes', async () => {
    const page = await mainWindow();
    await select(page, 's5');
    await page.keyboard.press('Shift+Delete');
    const dialog = await settledDialog(page);
    expect(await dialog.getByRole('heading').textContent()).toBe('Delete with files?');
    expect(await dialog.getByRole('checkbox').count()).toBe(0);
    const confirm = dialog.getByRole('button', { name: 'Delete with files' });
    // The confirm button has the focus.
    await expect.poll(() => confirm.evaluate((el) => el === document.activeElement)).toBe(true);
    const release = await page.evaluateHandle(() => window.__vanduMock!.hold('delete_items'));
    await confirm.click();
    await expect.poll(() => page.evaluate(() => window.__vanduMock!.calls('delete_items'))).toBe(1);
    expect(await dialogCount(page)).toBe(0);
    await release.evaluate((r) => r());
    expect(await sent(page, 'delete_items')).toEqual([{ ids: ['s5'], deleteFiles: true, permanent: false }]);
    await page.close();
  });

  test('with the trash in use the files go to the desktop\'s trash, and a file whose disk has none is named before deleting', async () => {
    const page = await mainWindow();
    await select(page, 's5');
    await page.keyboard.press('Shift+Delete');
    let dialog = await settledDialog(page);
    expect(await dialog.locator('.item-dialog__text').textContent())
      .toBe('“annual-report-2025.pdf” will move to the trash and its file to the desktop’s trash.');
    await expect.poll(() => dialog.getByRole('note').textContent()).toBe('The files go to the desktop’s trash, where you can restore them.');
    expect(await sent(page, 'items_without_trash')).toEqual([{ ids: ['s5'] }]);
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await expect.poll(() => dialogCount(page)).toBe(0);

    await page.evaluate(() => window.__vanduMock!.answer('items_without_trash', ['s5']));
    await page.keyboard.press('Shift+Delete');
    dialog = await settledDialog(page);
    await expect.poll(() => dialog.getByRole('note').textContent()).toBe('Its disk has no trash: the file will be deleted for good.');
    await page.close();
  });

  test('to the trash: its text, the box turns the button into "Delete with files"; from the trash: "Delete permanently?"', async () => {
    const page = await mainWindow({ general: { confirmDelete: true, useTrash: true } });
    await select(page, 's5');
    await page.keyboard.press('Delete');
    let dialog = await settledDialog(page);
    expect(await dialog.getByRole('heading').textContent()).toBe('Move to trash?');
    expect(await dialog.locator('.item-dialog__text').textContent())
      .toBe('“annual-report-2025.pdf” will move to the trash. You can restore it from there.');
    expect(await dialog.locator('.item-dialog__hint').textContent()).toBe('Turn confirmation off in Settings → General → Confirm before deleting.');
    await page.screenshot({ path: 'e2e/screenshots/dialog-delete.png' });
    await dialog.getByRole('checkbox', { name: 'Also delete the downloaded files from disk' }).check();
    await dialog.getByRole('button', { name: 'Delete with files' }).click();
    await expect.poll(() => sent(page, 'delete_items')).toEqual([{ ids: ['s5'], deleteFiles: true, permanent: false }]);

    await open(page, { kind: 'delete', ids: ['s6'], trash: true });
    dialog = await settledDialog(page);
    expect(await dialog.getByRole('heading').textContent()).toBe('Delete permanently?');
    expect(await dialog.locator('.item-dialog__hint').count()).toBe(0);
    await dialog.getByRole('button', { name: 'Delete', exact: true }).click();
    await expect.poll(() => sent(page, 'delete_items').then((c) => c.slice(1))).toEqual([{ ids: ['s6'], deleteFiles: false, permanent: true }]);
    await page.close();
  });
});

test('"Use new address" waits for a non-blank text; on success "Address refreshed", the item resumes and the dialog closes', async () => {
  const page = await mainWindow();
  await page.locator('[data-row-id="s10"] .cell--name').click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Refresh download address…' }).click();
  const dialog = await settledDialog(page);
  const use = dialog.getByRole('button', { name: 'Use new address' });
  const field = dialog.getByLabel('New address');
  expect(await field.evaluate((el) => el === document.activeElement)).toBe(true);
  await field.fill('   ');
  expect(await use.isDisabled()).toBe(true);
  await page.evaluate(() => window.__vanduMock!.fail('update_item', 'not an address'));
  await field.fill(' https://data.example.gov/v2/dataset-weather-2024.csv ');
  await field.press('Enter');
  await page.locator('.toast', { hasText: 'The new address was rejected' }).waitFor();
  expect(await dialogCount(page)).toBe(1);
  await page.evaluate(() => window.__vanduMock!.fail('update_item', null));
  await use.click();
  await page.locator('.toast', { hasText: 'Address refreshed' }).waitFor();
  await expect.poll(() => dialogCount(page)).toBe(0);
  expect((await sent(page, 'update_item')).at(-1)).toEqual({ id: 's10', patch: { url: 'https://data.example.gov/v2/dataset-weather-2024.csv' } });
  await expect.poll(() => sent(page, 'start_items')).toEqual([{ ids: ['s10'] }]);
  await page.close();
});

describe('Batch download', () => {
  test('the preview follows the pattern; a list without addresses is refused and stays; a pattern continues', async () => {
    const page = await mainWindow();
    await page.getByRole('button', { name: 'Batch download' }).click();
    const dialog = await settledDialog(page);
    const pattern = dialog.getByLabel('Address pattern');
    // The sample is a placeholder: the field is empty, and Enter or Continue adds nothing.
    expect(await pattern.inputValue()).toBe('');
    expect(await pattern.getAttribute('placeholder')).toMatch(/\/photo-\[001-120\]\.jpg$/);
    const preview = dialog.locator('.batch-builder__preview');
    expect(await preview.count()).toBe(0);
    expect(await dialog.getByRole('button', { name: 'Continue' }).isDisabled()).toBe(true);
    await pattern.press('Enter');
    expect(await dialogCount(page)).toBe(1);
    expect(await sent(page, 'batch_from_pattern')).toEqual([]);
    await pattern.fill('https://h.example/gallery/photo-[001-120].jpg');
    expect(await preview.textContent()).toMatch(/photo-001\.jpg… 120 files ….*photo-120\.jpg$/);
    await page.screenshot({ path: 'e2e/screenshots/dialog-batch-builder.png' });
    for (const [typed, text] of [
      ['https://h.example/p[7-12].jpg', 'https://h.example/p7.jpg… 6 files …https://h.example/p12.jpg'],
      ['https://h.example/p[010-8].jpg', 'https://h.example/p008.jpg… 3 files …https://h.example/p010.jpg'],
      ['https://h.example/[z-x]/[1-2]', 'https://h.example/x/[1-2]… 3 files …https://h.example/z/[1-2]'],
    ]) {
      await pattern.fill(typed!);
      expect(await preview.textContent()).toBe(text);
    }
    await pattern.fill('https://h.example/file.zip');
    expect(await preview.count()).toBe(0);

    await dialog.getByRole('radio', { name: 'Paste a list' }).click();
    const continueButton = dialog.getByRole('button', { name: 'Continue' });
    expect(await continueButton.isDisabled()).toBe(true);
    await dialog.getByLabel('Addresses').fill('no links here');
    await continueButton.click();
    await page.locator('.toast', { hasText: 'Could not build the list' }).waitFor();
    expect(await page.locator('.toast', { hasText: 'No addresses found' }).count()).toBe(1);
    expect(await dialog.getByLabel('Addresses').inputValue()).toBe('no links here');

    await dialog.getByRole('radio', { name: 'Address pattern' }).click();
    await pattern.fill('https://h.example/p[1-3].bin');
    await pattern.press('Enter');
    await expect.poll(() => dialogCount(page)).toBe(0);
    expect(await sent(page, 'batch_from_pattern')).toEqual([{ pattern: 'https://h.example/p[1-3].bin' }]);

    // The next opening starts from an empty pattern and an empty list, on the source last chosen.
    await page.getByRole('button', { name: 'Batch download' }).click();
    const again = await settledDialog(page);
    expect(await again.getByLabel('Address pattern').inputValue()).toBe('');
    await page.close();
  });
});
