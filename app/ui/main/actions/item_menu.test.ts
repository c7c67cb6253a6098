import { expect, test, vi } from 'vitest';
import type { DownloadItem, Queue } from '../../shell/records/generated';
import type { MenuEntry } from '../../shell/stores/ui_store';
import type { ItemActions } from './item_actions';
import { itemMenuEntries } from './item_menu';

const item = (id: string, status: DownloadItem['status'], more: Partial<DownloadItem> = {}) =>
  ({ id, status, trashed: false, queueId: null, fileName: 'file.bin', saveDir: '/d', ...more }) as DownloadItem;
const queues = [{ id: 'main', name: 'Main queue' }, { id: 'night', name: 'Night' }] as Queue[];

function menu(list: DownloadItem[], ids = list.map((i) => i.id)) {
  const actions = new Proxy({}, { get: () => vi.fn() }) as unknown as ItemActions;
  const openDialog = vi.fn();
  const entries = itemMenuEntries(ids, { items: Object.fromEntries(list.map((i) => [i.id, i])), queues }, actions, { openDialog });
  return { entries, openDialog };
}

type Item = Extract<MenuEntry, { type: 'item' }>;
const shown = (entries: MenuEntry[]) =>
  entries.map((e) => (e.type === 'item' ? `${e.label}${e.disabled ? ' (off)' : ''}${e.checked ? ' ✓' : ''}` : e.type === 'separator' ? '—' : e.label));

test('a single completed item', () => {
  expect(shown(menu([item('a', 'completed', { queueId: 'main' })]).entries)).toEqual([
    'Open', 'Show in folder', '—', 'Resume (off)', 'Pause (off)', 'Redownload', 'Refresh download address… (off)', 'Speed limit…',
    '—', 'Move to folder…', 'Move to queue', 'Move up in queue', 'Move down in queue', '—', 'Copy link', 'Details', 'Properties…',
    '—', 'Delete', 'Delete with files…',
  ]);
});

test('several items: single entries off, the queue checked only when all are in it', () => {
  const { entries } = menu([item('a', 'paused', { queueId: 'night' }), item('b', 'downloading', { queueId: 'night' })]);
  expect(shown(entries).slice(0, 8)).toEqual(['Open (off)', 'Show in folder (off)', '—', 'Resume', 'Pause', 'Redownload (off)',
    'Refresh download address… (off)', 'Speed limit…']);
  expect(shown(entries)).toContain('Copy links');
  const queueMenu = (entries.find((e) => e.type === 'item' && e.label === 'Move to queue') as Item).submenu!;
  expect(shown(queueMenu)).toEqual(['Main queue', 'Night ✓', '—', 'Remove from queue']);
});

test('items in the trash offer Restore and Delete permanently…, which opens the dialog for the trash', () => {
  const { entries, openDialog } = menu([item('a', 'paused', { trashed: true })], ['a', 'gone']);
  expect(shown(entries)).toEqual(['Restore', '—', 'Delete permanently…']);
  (entries[2] as Item).run!();
  expect(openDialog).toHaveBeenCalledWith({ kind: 'delete', ids: ['a'], trash: true });
});

test('ids that are no longer there give no menu', () => {
  expect(menu([], ['gone']).entries).toEqual([]);
});
