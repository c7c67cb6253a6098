// The scheduler sheet in the built pages on the mock: a new queue, the repeat, start, stop and
// finish rows, the speed limit as sent, the built-in queue, saving and deleting, the summaries of
// the queue list, unsaved edits over "queuesChanged", reordering the files and the sentence shown
// when no wake timer may be set. Writes e2e/screenshots/scheduler-{schedule,files,no-wake}.png
// (not committed).

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, test } from 'vitest';
import type { MockSetup } from '../shell/bridge/mock/mock_transport';
import type { DownloadItem, Queue, Schedule } from '../shell/records/generated';
import { settledDialog } from './support/dialog';
import { afterGuide, openPage } from './support/open_page';
import { uiDir } from './support/page_server';
import { sampleItems } from './support/sample_items';
import { pagesAndBrowser } from './support/suite';

const suite = pagesAndBrowser();
const shots = join(uiDir, 'e2e', 'screenshots');
beforeAll(() => mkdirSync(shots, { recursive: true }));

const still = (): DownloadItem[] => sampleItems().map((i) => ({ ...i, status: i.status === 'downloading' ? 'paused' : i.status }));

const open = (setup: MockSetup = {}) =>
  openPage(suite.browser, suite.origin, '#/', { shown: '.sidebar', setup: { items: still(), ...setup }, viewport: { width: 1180, height: 780 } });

// Opens the sheet on a queue (or `new`) and waits until it has focused the queue's name.
async function openSheet(page: Page, queueId?: string) {
  await page.evaluate((id) => window.__vanduUiStore!.getState().openSheet({ kind: 'scheduler', queueId: id }), queueId);
  return settledDialog(page);
}

const sent = (page: Page, cmd: string) =>
  page.evaluate((c) => window.__vanduMock!.log.filter((call) => call.cmd === c).map((call) => call.args), cmd);
const emit = (page: Page, event: unknown) => page.evaluate((e) => window.__vanduMock!.emit(e), event);
const button = (page: Page, name: string) => page.getByRole('dialog').getByRole('button', { name, exact: true });
const lastQueue = async (page: Page) => ((await sent(page, 'upsert_queue')).at(-1) as { queue: Queue }).queue;

describe('a queue', () => {
  test('a new one is "Not saved yet" with "Create queue" at once; once created it stays selected and saves only after an edit', async () => {
    const page = await open();
    const dialog = await openSheet(page, 'new');
    await dialog.locator('.sched-queue--new', { hasText: 'Not saved yet' }).waitFor();
    expect(await button(page, 'Create queue').isEnabled()).toBe(true);
    expect(await button(page, 'Run now').isDisabled()).toBe(true);
    expect(await button(page, 'Revert').isDisabled()).toBe(true);
    expect(await button(page, 'Delete queue').count()).toBe(0);
    expect(await dialog.getByLabel('Queue name').inputValue()).toBe('New queue');

    await button(page, 'Create queue').click();
    await page.locator('.toast', { hasText: 'New queue saved' }).waitFor();
    const created = await lastQueue(page);
    expect(created).toMatchObject({
      name: 'New queue', maxConcurrent: 2, speedLimit: 0, position: 2, builtin: false, running: false,
      schedule: { enabled: false, startTime: '01:00', stopTime: null, days: [], onceDate: null, retryFailed: true, onComplete: { type: 'none' }, wake: false },
    });
    expect(created.id).toMatch(/^q-[0-9a-z]+$/);
    const selected = dialog.locator(`.sched-queue[data-queue="${created.id}"]`);
    await expect.poll(() => selected.getAttribute('aria-current')).toBe('true');
    await expect.poll(() => dialog.locator('.sched-queue--new').count()).toBe(0);
    await expect.poll(() => button(page, 'Save schedule').isDisabled()).toBe(true);
    await expect.poll(() => button(page, 'Run now').isEnabled()).toBe(true);
    await expect.poll(() => button(page, 'Delete queue').count()).toBe(1);
    await dialog.getByLabel('Queue name').fill('Evening');
    expect(await button(page, 'Save schedule').isEnabled()).toBe(true);
    expect(await button(page, 'Revert').isEnabled()).toBe(true);
    await page.context().close();
  });

  test('the built-in queue offers no "Delete queue" but takes a new name; Revert brings back the stored one', async () => {
    const page = await open();
    const dialog = await openSheet(page, 'main');
    expect(await button(page, 'Delete queue').count()).toBe(0);
    await dialog.getByLabel('Queue name').fill('Daytime');
    await button(page, 'Revert').click();
    expect(await dialog.getByLabel('Queue name').inputValue()).toBe('Main queue');
    await dialog.getByLabel('Queue name').fill('Daytime');
    await button(page, 'Save schedule').click();
    await expect.poll(() => sent(page, 'upsert_queue')).toHaveLength(1);
    expect(await lastQueue(page)).toMatchObject({ id: 'main', name: 'Daytime', builtin: true });
    await expect.poll(() => dialog.locator('.sched-queue[data-queue="main"] .sched-queue__name').textContent()).toBe('Daytime');
    await page.context().close();
  });

  test('unsaved edits survive "queuesChanged"; another queue drops them; "Delete queue" selects the first one left', async () => {
    const page = await open();
    const dialog = await openSheet(page, 'q-mgr2k3l0');
    await dialog.getByLabel('Queue name').fill('Late night');
    const queues = await page.evaluate(() => window.__vanduItemStore!.getState().queues);
    await emit(page, { type: 'queuesChanged', payload: queues.map((q) => ({ ...q, running: false, maxConcurrent: 5 })) });
    await expect.poll(() => button(page, 'Run now').count()).toBe(1);
    expect(await dialog.getByLabel('Queue name').inputValue()).toBe('Late night');
    expect(await dialog.locator('.stepper__value').textContent()).toBe('2');
    await dialog.locator('.sched-queue[data-queue="main"]').click();
    await dialog.locator('.sched-queue[data-queue="q-mgr2k3l0"]').click();
    expect(await dialog.getByLabel('Queue name').inputValue()).toBe('Night');
    expect(await dialog.locator('.stepper__value').textContent()).toBe('5');

    await button(page, 'Delete queue').click();
    await expect.poll(() => dialog.locator('.sched-queue[data-queue="q-mgr2k3l0"]').count()).toBe(0);
    expect(await sent(page, 'delete_queue')).toEqual([{ id: 'q-mgr2k3l0' }]);
    await expect.poll(() => dialog.getByLabel('Queue name').inputValue()).toBe('Main queue');
    await page.context().close();
  });

  test('a refused save shows "Could not save the queue" and keeps the edits; Run now and Stop follow the running flag', async () => {
    const page = await open({ fail: { upsert_queue: 'disk is full' } });
    const dialog = await openSheet(page, 'main');
    await dialog.getByLabel('Queue name').fill('Kept');
    await button(page, 'Save schedule').click();
    const toast = page.locator('.toast', { hasText: 'Could not save the queue' });
    await toast.waitFor();
    expect(await toast.textContent()).toContain('disk is full');
    expect(await dialog.getByLabel('Queue name').inputValue()).toBe('Kept');
    await dialog.locator('.sched-queue[data-queue="q-mgr2k3l0"]').click();
    await button(page, 'Stop').click();
    await expect.poll(() => sent(page, 'stop_queue')).toEqual([{ id: 'q-mgr2k3l0' }]);
    await button(page, 'Run now').waitFor();
    await page.context().close();
  });
});

describe('the schedule tab', () => {
  test('On days, Every day, On days gives Monday to Friday, not the custom days before', async () => {
    const page = await open();
    const dialog = await openSheet(page, 'main');
    await dialog.getByRole('tab', { name: 'On days' }).click();
    const pressed = () => dialog.getByRole('group', { name: 'Weekdays' }).locator('button[aria-pressed="true"]').allTextContents();
    expect(await pressed()).toEqual(['Mo', 'Tu', 'We', 'Th', 'Fr']);
    await dialog.getByRole('button', { name: 'Mo', exact: true }).click();
    await dialog.getByRole('button', { name: 'Sa', exact: true }).click();
    expect(await pressed()).toEqual(['Tu', 'We', 'Th', 'Fr', 'Sa']);
    await dialog.getByRole('tab', { name: 'Every day' }).click();
    expect(await dialog.getByRole('group', { name: 'Weekdays' }).count()).toBe(0);
    await dialog.getByRole('tab', { name: 'On days' }).click();
    expect(await pressed()).toEqual(['Mo', 'Tu', 'We', 'Th', 'Fr']);
    await button(page, 'Save schedule').click();
    await expect.poll(() => sent(page, 'upsert_queue')).toHaveLength(1);
    expect((await lastQueue(page)).schedule).toMatchObject({ days: [1, 2, 3, 4, 5], onceDate: null });
    await page.context().close();
  });

  test('"Once" just after local midnight takes the new local day', async () => {
    // 00:00:30 on 2 March in Berlin is still 1 March in UTC.
    const context = await suite.browser.browser.newContext({ viewport: { width: 1180, height: 780 }, timezoneId: 'Europe/Berlin' });
    const page = await context.newPage();
    await page.clock.install({ time: Date.parse('2026-03-01T22:59:00Z') });
    await page.clock.pauseAt(Date.parse('2026-03-01T22:59:30Z'));
    await page.addInitScript((setup: string) => (window.__vanduMockSetup = JSON.parse(setup) as MockSetup), JSON.stringify(afterGuide({ items: still() })));
    await page.goto(`${suite.origin}/index.html#/`);
    for (let step = 0; step < 600 && !(await page.locator('.sidebar').isVisible()); step++) await page.clock.runFor(50);
    await page.evaluate(() => window.__vanduUiStore!.getState().openSheet({ kind: 'scheduler', queueId: 'main' }));
    const dialog = page.getByRole('dialog');
    await dialog.waitFor();
    await page.clock.runFor(60_000);
    await dialog.getByRole('tab', { name: 'Once' }).click();
    expect(await dialog.getByLabel('Date', { exact: true }).inputValue()).toBe('2026-03-02');
    await context.close();
  });

  test('"Stop at a time" on sets 07:00, off clears it and disables the field', async () => {
    const page = await open();
    const dialog = await openSheet(page, 'main');
    const stop = dialog.getByLabel('Stop time');
    expect(await stop.isDisabled()).toBe(true);
    await dialog.getByText('Stop at a time').click();
    expect(await stop.inputValue()).toBe('07:00');
    expect(await stop.isEnabled()).toBe(true);
    await dialog.getByLabel('Stop at a time').click();
    expect(await stop.inputValue()).toBe('');
    expect(await stop.isDisabled()).toBe(true);
    await page.context().close();
  });

  test('a start time typed only in part, or none while the schedule is on, keeps Save disabled with the reason; a whole time saves', async () => {
    const page = await open();
    const dialog = await openSheet(page, 'main');
    const start = dialog.getByLabel('Start time');
    const save = button(page, 'Save schedule');
    await dialog.getByText('Every day').click();
    // Only the hours typed: the field holds no value yet (no input event) and is partial.
    await start.fill('');
    await start.click({ position: { x: 12, y: 10 } });
    await page.keyboard.type('23');
    const reason = dialog.locator('.sched-problem');
    await expect.poll(() => reason.textContent()).toBe('Enter the whole time: hours and minutes.');
    expect(await start.getAttribute('aria-invalid')).toBe('true');
    expect(await save.isDisabled()).toBe(true);
    expect(await save.getAttribute('data-tip')).toBe('Enter the whole time: hours and minutes.');

    await start.fill('23:59');
    await expect.poll(() => reason.count()).toBe(0);
    await dialog.getByRole('switch', { name: 'Schedule enabled' }).click();
    await start.fill('');
    await expect.poll(() => reason.textContent()).toBe('Choose a start time, or turn the schedule off.');
    expect(await save.isDisabled()).toBe(true);
    await start.fill('23:59');
    await save.click();
    await page.locator('.toast', { hasText: 'saved' }).waitFor();
    expect((await lastQueue(page)).schedule).toMatchObject({ enabled: true, startTime: '23:59', days: [] });
    await expect.poll(() => dialog.locator('.sched-queue[data-queue="main"]').textContent()).toContain('Daily at 23:59');
    await page.context().close();
  });

  test('"Run command", a command, "Sleep", "Run command" again starts empty; the command is saved as typed', async () => {
    const page = await open();
    const dialog = await openSheet(page, 'main');
    await dialog.getByRole('button', { name: 'Run command' }).click();
    const field = dialog.getByLabel('Command to run');
    await field.fill('"/opt/after.sh" --all; rm -rf x');
    await dialog.getByRole('button', { name: 'Sleep' }).click();
    expect(await field.count()).toBe(0);
    expect(await dialog.getByRole('button', { name: 'Sleep' }).getAttribute('aria-pressed')).toBe('true');
    await dialog.getByRole('button', { name: 'Run command' }).click();
    expect(await field.inputValue()).toBe('');
    await field.fill('"/opt/after.sh" --all; rm -rf x');
    await button(page, 'Save schedule').click();
    await expect.poll(() => sent(page, 'upsert_queue')).toHaveLength(1);
    expect((await lastQueue(page)).schedule.onComplete).toEqual({ type: 'command', value: '"/opt/after.sh" --all; rm -rf x' });
    await page.context().close();
  });

  test('a speed limit typed as 2 MB is sent as 2097152, a word as 0; the stepper keeps to 1 … 16', async () => {
    const page = await open();
    const dialog = await openSheet(page, 'main');
    const speed = dialog.getByLabel('Queue speed limit');
    await speed.fill('2 MB');
    await speed.press('Enter');
    expect(await speed.inputValue()).toBe('2.0 MB/s');
    await button(page, 'Save schedule').click();
    await expect.poll(() => sent(page, 'upsert_queue')).toHaveLength(1);
    expect((await lastQueue(page)).speedLimit).toBe(2097152);
    await speed.fill('plenty');
    await speed.press('Tab');
    expect(await speed.inputValue()).toBe('');
    await button(page, 'Save schedule').click();
    await expect.poll(() => sent(page, 'upsert_queue')).toHaveLength(2);
    expect((await lastQueue(page)).speedLimit).toBe(0);

    const down = dialog.getByRole('button', { name: 'Decrease simultaneous downloads' });
    const up = dialog.getByRole('button', { name: 'Increase simultaneous downloads' });
    for (let n = 0; n < 3; n++) if (await down.isEnabled()) await down.click();
    expect(await dialog.locator('.stepper__value').textContent()).toBe('1');
    expect(await down.isDisabled()).toBe(true);
    for (let n = 0; n < 15; n++) await up.click();
    expect(await dialog.locator('.stepper__value').textContent()).toBe('16');
    expect(await up.isDisabled()).toBe(true);
    await page.context().close();
  });

  test('the next run shows while the schedule is enabled and the back end names one', async () => {
    const page = await open({ answer: { next_schedule_runs: [['main', null], ['q-mgr2k3l0', '2026-03-02 01:00']] } });
    const dialog = await openSheet(page, 'q-mgr2k3l0');
    const badge = dialog.locator('.scheduler__badge');
    await expect.poll(() => badge.textContent()).toBe('Next run 2026-03-02 01:00');
    await dialog.getByRole('switch', { name: 'Schedule enabled' }).click();
    expect(await badge.count()).toBe(0);
    expect(await dialog.locator('.sched-tab.is-dim').count()).toBe(1);
    await page.screenshot({ path: join(shots, 'scheduler-schedule.png') });
    await page.context().close();
  });

  test('where the back end may set no wake timer, the options say why waking cannot work; where it may, nothing is said', async () => {
    const sentence = 'Waking this computer needs a permission Vandu does not have (the CAP_WAKE_ALARM capability). '
      + 'The queue still starts at its time while the computer is awake.';
    const refused = await open({ answer: { wake_timers_allowed: false } });
    const dialog = await openSheet(refused, 'main');
    await dialog.locator('.sched-note', { hasText: sentence }).waitFor();
    expect(await sent(refused, 'wake_timers_allowed')).toHaveLength(1);
    await refused.screenshot({ path: join(shots, 'scheduler-no-wake.png') });
    await refused.context().close();

    const allowed = await open();
    const shown = await openSheet(allowed, 'main');
    await expect.poll(() => sent(allowed, 'wake_timers_allowed')).toHaveLength(1);
    await shown.getByText('Wake the computer to start').waitFor();
    expect(await shown.locator('.sched-note').count()).toBe(0);
    await allowed.context().close();
  });
});

describe('the queue list', () => {
  test('summaries: daily, weekdays, weekends, named days, a date; running and manual start', async () => {
    const page = await open();
    const dialog = await openSheet(page, 'main');
    const base = (await page.evaluate(() => window.__vanduItemStore!.getState().queues))[0]!;
    const queue = (id: string, schedule: Partial<Schedule>, running = false): Queue =>
      ({ ...base, id, name: id, builtin: false, running, schedule: { ...base.schedule, enabled: true, startTime: '01:00', ...schedule } });
    await emit(page, { type: 'queuesChanged', payload: [
      { ...base }, queue('a', { days: [] }), queue('b', { days: [1, 2, 3, 4, 5] }), queue('c', { days: [6, 7] }),
      queue('d', { days: [1, 3] }), queue('e', { onceDate: '2026-10-15', startTime: '02:00' }), queue('f', {}, true),
    ] });
    await expect.poll(() => dialog.locator('.sched-queue__line').allTextContents()).toEqual([
      'Manual start', 'Daily at 01:00', 'Weekdays at 01:00', 'Weekends at 01:00', 'Mo We at 01:00', '2026-10-15 at 02:00', 'Running',
    ]);
    expect(await dialog.locator('.sched-queue[data-queue="b"] .icon').getAttribute('data-icon')).toBe('status-scheduled');
    await page.context().close();
  });
});

describe('the files tab', () => {
  const inMain = (): DownloadItem[] => still().slice(0, 3).map((item, n) => ({ ...item, id: `f${n + 1}`, queueId: 'main', position: n + 1, trashed: false }));

  test('Alt+Down on the first of three sends a delta of 1, Alt+Up on it nothing; a drag from place 1 to 3 sends 2', async () => {
    const page = await open({ items: [...inMain(), { ...still()[4]!, id: 'gone', queueId: 'main', position: 4, trashed: true }] });
    const dialog = await openSheet(page, 'main');
    await dialog.getByRole('tab', { name: /Files/ }).click();
    const rows = dialog.getByRole('list', { name: 'Files in queue' }).locator('li');
    await expect.poll(() => rows.count()).toBe(3);
    expect(await dialog.getByRole('tab', { name: /Files/ }).textContent()).toBe('Files 3');
    const first = rows.first();
    await first.focus();
    await page.keyboard.press('Alt+ArrowUp');
    await page.keyboard.press('Alt+ArrowDown');
    await expect.poll(() => sent(page, 'move_in_queue')).toEqual([{ ids: ['f1'], delta: 1 }]);
    // The list follows the back end's positions.
    await expect.poll(() => rows.evaluateAll((list) => list.map((li) => li.getAttribute('data-id')))).toEqual(['f2', 'f1', 'f3']);
    await page.screenshot({ path: join(shots, 'scheduler-files.png') });

    await rows.nth(1).dragTo(rows.nth(2));
    await expect.poll(() => sent(page, 'move_in_queue')).toEqual([{ ids: ['f1'], delta: 1 }, { ids: ['f1'], delta: 1 }]);
    await expect.poll(() => rows.evaluateAll((list) => list.map((li) => li.getAttribute('data-id')))).toEqual(['f2', 'f3', 'f1']);
    await rows.nth(0).dragTo(rows.nth(2));
    await expect.poll(() => sent(page, 'move_in_queue').then((calls) => calls.at(-1))).toEqual({ ids: ['f2'], delta: 2 });
    await page.context().close();
  });

  test('an empty queue shows the hint', async () => {
    const page = await open();
    const dialog = await openSheet(page, 'new');
    await dialog.getByRole('tab', { name: /Files/ }).click();
    await dialog.getByText('This queue is empty. Right-click downloads in the list and choose Move to queue.').waitFor();
    await page.context().close();
  });
});
