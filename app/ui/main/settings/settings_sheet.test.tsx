// @vitest-environment jsdom
import { act, cleanup, configure, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, test } from 'vitest';
import type { Category, Queue, Settings } from '../../shell/records/generated';
import { settingBounds, type SettingBounds } from '../../shell/records/tables';
import { itemStore } from '../../shell/stores/item_store';
import { toastStore } from '../../shell/stores/toast_store';
import { uiStore } from '../../shell/stores/ui_store';
import { SettingsSheet } from './SettingsSheet';

const mock = () => window.__vanduMock!;
const calls = (cmd: string) => mock().log.filter((c) => c.cmd === cmd).map((c) => c.args);
const sw = (name: string) => screen.getByRole('switch', { name });
const checked = (name: string) => sw(name).getAttribute('aria-checked');
let fresh: Settings;

// A bound for a loaded machine, not a measure.
configure({ asyncUtilTimeout: 30000 });

beforeAll(async () => {
  await itemStore.getState().init();
  mock().stop();
  fresh = structuredClone(itemStore.getState().settings!);
});

beforeEach(() => {
  (mock().log as unknown[]).length = 0;
  toastStore.setState({ toasts: [] });
});

// The mock and the store start each case from the same settings.
afterEach(async () => {
  cleanup();
  for (const cmd of ['set_autostart', 'update_settings', 'next_schedule_runs']) {
    mock().fail(cmd, null);
    mock().answer(cmd, undefined);
  }
  await import('../../shell/settings/save_settings').then((m) => m.saveSettings(structuredClone(fresh) as never));
});

const show = (section?: string) => render(<SettingsSheet section={section} />);
const settled = () => waitFor(() => expect(calls('update_settings').length).toBeGreaterThan(0));

describe('General', () => {
  test('the skip row shows only while the Download File dialog is on, with its stored value', async () => {
    await act(() => import('../../shell/settings/save_settings').then((m) => m.saveSettings({ general: { skipDialogForCategorized: true } })));
    show('general');
    expect(checked('Skip it for files with a category')).toBe('true');
    fireEvent.click(sw('Show the Download File dialog'));
    await waitFor(() => expect(screen.queryByRole('switch', { name: 'Skip it for files with a category' })).toBeNull());
    fireEvent.click(sw('Show the Download File dialog'));
    await waitFor(() => expect(checked('Skip it for files with a category')).toBe('true'));
  });

  test.each([
    { name: 'works', fail: null, toast: [] },
    { name: 'fails', fail: 'no autostart entry', toast: ['Could not change autostart'] },
  ])('"Launch at startup" switches the entry first and saves the flag when that $name', async ({ fail, toast }) => {
    mock().fail('set_autostart', fail);
    show('general');
    fireEvent.click(sw('Launch at startup'));
    await waitFor(() => expect(checked('Launch at startup')).toBe('false'));
    expect(mock().log.map((c) => c.cmd)).toEqual(['set_autostart', 'update_settings']);
    expect(calls('set_autostart')).toEqual([{ enabled: false }]);
    expect(calls('update_settings')).toEqual([{ patch: { general: { launchAtStartup: false } } }]);
    expect(toastStore.getState().toasts.map((t) => t.title)).toEqual(toast);
  });

  test.each([
    { on: true, sent: ['update_settings', 'remove_deleted_files'] },
    { on: false, sent: ['update_settings'] },
  ])('"Remove downloads whose files were deleted" turned $on sends $sent', async ({ on, sent }) => {
    if (!on) await act(() => import('../../shell/settings/save_settings').then((m) => m.saveSettings({ general: { removeDeletedFiles: true } })));
    (mock().log as unknown[]).length = 0;
    show('general');
    fireEvent.click(sw('Remove downloads whose files were deleted'));
    await waitFor(() => expect(checked('Remove downloads whose files were deleted')).toBe(String(on)));
    await waitFor(() => expect(mock().log.map((c) => c.cmd)).toEqual(sent));
  });

  test('a refused save keeps every switch at its stored state', async () => {
    mock().fail('update_settings', 'invalid settings');
    show('general');
    fireEvent.click(sw('Start minimized'));
    await waitFor(() => expect(toastStore.getState().toasts.map((t) => [t.title, t.body])).toEqual([['Could not save settings', 'invalid settings']]));
    expect(checked('Start minimized')).toBe('false');
  });
});

test('lowering the maximum keeps the stored connections; the next edit is clamped to the new maximum', async () => {
  show('downloads');
  const max = screen.getByRole('textbox', { name: 'Maximum connections' });
  fireEvent.change(max, { target: { value: '4' } });
  fireEvent.blur(max);
  await waitFor(() => expect(itemStore.getState().settings!.downloads.maxConnections).toBe(4));
  expect(itemStore.getState().settings!.downloads.defaultConnections).toBe(8);
  const per = screen.getByRole('textbox', { name: 'Connections per download' }) as HTMLInputElement;
  expect(per.value).toBe('8');
  fireEvent.change(per, { target: { value: '9' } });
  fireEvent.blur(per);
  await waitFor(() => expect(itemStore.getState().settings!.downloads.defaultConnections).toBe(4));
  expect(calls('update_settings').at(-1)).toEqual({ patch: { downloads: { defaultConnections: 4 } } });
});

describe('numeric settings against the bounds table', () => {
  // The sheet's input of each numeric setting: its section and its label.
  const inputs: Record<string, Record<string, { sheet: string; label: string }>> = {
    downloads: {
      defaultConnections: { sheet: 'downloads', label: 'Connections per download' },
      maxConnections: { sheet: 'downloads', label: 'Maximum connections' },
      maxRetries: { sheet: 'downloads', label: 'Retries' },
      maxSimultaneous: { sheet: 'downloads', label: 'Downloads at once' },
      speedLimit: { sheet: 'speed', label: 'Speed limit' },
    },
    connection: {
      connectTimeoutSecs: { sheet: 'connection', label: 'Connect timeout' },
      readTimeoutSecs: { sheet: 'connection', label: 'Read timeout' },
      maxConnectionsPerHost: { sheet: 'connection', label: 'Connections per server' },
    },
    capture: {
      minSizeKb: { sheet: 'capture', label: 'Minimum size' },
      videoMinDurationSecs: { sheet: 'capture', label: 'Minimum video duration' },
    },
    grabber: {
      defaultDepth: { sheet: 'advanced', label: 'Default depth' },
      maxPages: { sheet: 'advanced', label: 'Maximum pages' },
      concurrentRequests: { sheet: 'advanced', label: 'Parallel requests' },
    },
  };
  // The suffix a number input shows for its unit.
  const suffixes: Record<string, string | null> = { count: null, seconds: 's', kibibytes: 'KB' };
  const rows = Object.entries(settingBounds).flatMap(([section, keys]) =>
    Object.entries(keys).map(([key, bounds]) => ({ section, key, bounds: bounds as SettingBounds })));
  const stored = (section: string, key: string) =>
    (itemStore.getState().settings as unknown as Record<string, Record<string, number>>)[section]![key];
  const commit = (box: HTMLElement, text: string) => {
    fireEvent.change(box, { target: { value: text } });
    fireEvent.blur(box);
  };

  test('every row of the table has an input on the sheet, and every input a row', () => {
    expect(rows.map((r) => `${r.section}.${r.key}`)).toEqual(
      Object.entries(inputs).flatMap(([section, keys]) => Object.keys(keys).map((key) => `${section}.${key}`)));
  });

  test.each(rows.filter((r) => r.bounds.max !== null || r.bounds.upTo !== undefined))(
    '$section $key sends from its min to its max in its unit', async ({ section, key, bounds }) => {
      const { sheet, label } = inputs[section]![key]!;
      show(sheet);
      const box = screen.getByRole('textbox', { name: label });
      expect(box.parentElement?.querySelector('.input__suffix')?.textContent ?? null).toBe(suffixes[bounds.unit]);
      const top = bounds.upTo === undefined ? bounds.max! : stored(section, bounds.upTo)!;
      commit(box, String(top + 1));
      await waitFor(() => expect(stored(section, key)).toBe(top));
      expect(calls('update_settings').at(-1)).toEqual({ patch: { [section]: { [key]: top } } });
      commit(box, '0');
      await waitFor(() => expect(stored(section, key)).toBe(bounds.min));
    });

  test('the speed limit is typed as a size per second; empty sends the least', async () => {
    const bounds: SettingBounds = settingBounds.downloads.speedLimit;
    expect(bounds).toEqual({ min: 0, max: null, unit: 'bytesPerSecond' });
    show('speed');
    const box = screen.getByRole('textbox', { name: 'Speed limit' });
    commit(box, '2M');
    await waitFor(() => expect(stored('downloads', 'speedLimit')).toBe(2097152));
    commit(box, '');
    await waitFor(() => expect(stored('downloads', 'speedLimit')).toBe(bounds.min));
  });
});

test.each([
  { mode: 'none', rows: false },
  { mode: 'system', rows: false },
  { mode: 'HTTP(S)', rows: true },
  { mode: 'SOCKS5', rows: true },
])('proxy mode $mode shows the address rows: $rows', async ({ mode, rows }) => {
  show('proxy');
  fireEvent.click(screen.getByRole('tab', { name: new RegExp(`^${mode.replace(/[()]/g, '\\$&')}$`, 'i') }));
  await waitFor(() => expect(screen.getByRole('tab', { selected: true }).textContent?.toLowerCase()).toBe(mode.toLowerCase()));
  for (const name of ['Proxy address', 'Proxy user name', 'Proxy password', 'Proxy bypass']) {
    expect(screen.queryByLabelText(name) !== null).toBe(rows);
  }
});

describe('lists of the store', () => {
  const queue = (id: string, name: string, more: Partial<Queue>, schedule: Partial<Queue['schedule']> = {}): Queue => ({
    id, name, maxConcurrent: 3, speedLimit: 0, position: 0, builtin: false, running: false,
    schedule: { enabled: false, startTime: '01:00', stopTime: null, days: [], onceDate: null, retryFailed: true, onComplete: { type: 'none' }, wake: false, ...schedule },
    ...more,
  });
  const queues = [
    queue('main', 'Main queue', { builtin: true }),
    queue('night', 'Night', { maxConcurrent: 2, running: true }, { enabled: true, days: [1, 2, 3, 4, 5] }),
    queue('weekend', 'Weekend', { maxConcurrent: 1 }, { enabled: true, days: [6, 7], startTime: '09:30' }),
  ];
  const rows = () => [...document.querySelectorAll('.srow')].map((row) => [
    row.querySelector('.srow__t1')?.textContent, row.querySelector('.srow__t2')?.textContent ?? null, row.querySelector('.sbadge')?.textContent ?? null,
  ]);

  beforeEach(() => itemStore.setState({ queues }));

  test('Speed & queues: each queue with its count, its schedule or manual start, and running', () => {
    show('speed');
    expect(rows().slice(2)).toEqual([
      ['Main queue', '3 at a time · manual start', null],
      ['Night', '2 at a time · Weekdays at 01:00 · running', null],
      ['Weekend', '1 at a time · Weekends at 09:30', null],
    ]);
    fireEvent.click(within(document.querySelectorAll('.srow')[3] as HTMLElement).getByRole('button', { name: 'Edit…' }));
    expect(uiStore.getState().sheet).toEqual({ kind: 'scheduler', queueId: 'night' });
  });

  test('Scheduler: badges and the next start the back end gives', async () => {
    mock().answer('next_schedule_runs', [['main', null], ['night', '2026-03-02 01:00'], ['weekend', '']]);
    show('scheduler');
    await waitFor(() => expect(rows()[1]?.[1]).toBe('Weekdays at 01:00 · next 2026-03-02 01:00'));
    expect(rows()).toEqual([
      ['Main queue', 'Not scheduled', 'Manual'],
      ['Night', 'Weekdays at 01:00 · next 2026-03-02 01:00', 'Running'],
      ['Weekend', 'Weekends at 09:30', 'Scheduled'],
    ]);
    expect(calls('next_schedule_runs')).toHaveLength(1);
  });

  test('Categories: the first 10 extensions and the folder, or "No extensions"', () => {
    const category = (id: string, extensions: string[], saveDir: string | null): Category =>
      ({ id, name: id, icon: 'other', extensions, saveDir, builtin: false, position: 0 });
    itemStore.setState({ categories: [
      category('many', ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l'], null),
      category('folder', ['iso'], '/data/iso'),
      category('only-folder', [], '/data/x'),
      category('none', [], null),
    ] });
    show('categories');
    expect(rows().map((r) => r[1])).toEqual(['a b c d e f g h i j', 'iso · /data/iso', '/data/x', 'No extensions']);
  });
});

test('a section that is not listed shows the first heading and an empty body', () => {
  show('no-such-section');
  const body = document.querySelector('.sbody')!;
  expect(body.querySelector('.shead')?.textContent).toBe('General');
  expect(body.children).toHaveLength(1);
  expect(document.querySelector('[aria-current]')).toBeNull();
});

describe('Appearance', () => {
  test.each([
    { card: 'Light', saved: { theme: 'light' } },
    { card: 'Match system', saved: { theme: 'system' } },
  ])('the $card card saves the theme', async ({ card, saved }) => {
    show('appearance');
    fireEvent.click(screen.getByRole('button', { name: card }));
    await settled();
    expect(calls('update_settings')).toEqual([{ patch: { appearance: saved } }]);
    await waitFor(() => expect(screen.getByRole('button', { name: card }).getAttribute('aria-pressed')).toBe('true'));
  });

  test('"Liquid glass" off saves reduced transparency', async () => {
    show('appearance');
    expect(checked('Liquid glass')).toBe('true');
    fireEvent.click(sw('Liquid glass'));
    await settled();
    expect(calls('update_settings')).toEqual([{ patch: { appearance: { reduceTransparency: true } } }]);
    await waitFor(() => expect(checked('Liquid glass')).toBe('false'));
  });

  test('the details pane switch follows the pane, and is off and disabled in compact view', async () => {
    uiStore.getState().setBottom({ bottomOpen: true });
    show('appearance');
    expect(checked('Details pane')).toBe('true');
    fireEvent.click(sw('Details pane'));
    expect(uiStore.getState().bottomOpen).toBe(false);
    expect(calls('update_settings')).toEqual([]);
    uiStore.getState().setBottom({ bottomOpen: true });
    fireEvent.click(sw('Compact view'));
    await waitFor(() => expect(checked('Details pane')).toBe('false'));
    expect((sw('Details pane') as HTMLButtonElement).disabled).toBe(true);
  });

  test('no window material row: the window shows no native material here', () => {
    show('appearance');
    expect(screen.queryByText('Window material')).toBeNull();
  });
});
