import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { invoke } from '../../shell/bridge/client';
import type { DownloadItem } from '../../shell/records/generated';
import { createItemStore } from '../../shell/stores/item_store';
import { toastStore } from '../../shell/stores/toast_store';
import { createUiStore } from '../../shell/stores/ui_store';
import { createItemActions } from './item_actions';
import { toolbarQueue } from './toolbar_queue';

const item = (id: string, status: DownloadItem['status'], more: Partial<DownloadItem> = {}) =>
  ({ id, status, url: `https://x.example/${id}`, saveDir: '/old', trashed: false, queueId: null, ...more }) as DownloadItem;

// The mock's downloads, set before the client starts it.
window.__vanduMockSetup = {
  items: [item('a1', 'downloading'), item('a2', 'completed'), item('a3', 'paused'), item('a4', 'completed')],
};

let items: ReturnType<typeof createItemStore>;
let ui: ReturnType<typeof createUiStore>;
let picked: string | null;
let copied: string[];

function actions() {
  return createItemActions({
    items, ui, pickFolder: async () => picked, clipboardWrite: async (text) => (copied.push(text), true),
  });
}

function given(list: DownloadItem[], settings: object = {}, view = { kind: 'all' }) {
  items.setState({ items: Object.fromEntries(list.map((i) => [i.id, i])), settings: settings as never, view });
}

const calls = (cmd: string) => window.__vanduMock!.log.filter((c) => c.cmd === cmd).map((c) => c.args);
const toasts = () => toastStore.getState().toasts.map((t) => ({ kind: t.kind, title: t.title, body: t.body }));

beforeEach(async () => {
  await invoke('native_material');
  window.__vanduMock!.stop();
  (window.__vanduMock!.log as unknown[]).length = 0;
  items = createItemStore();
  ui = createUiStore();
  picked = null;
  copied = [];
  toastStore.setState({ toasts: [] });
});

afterEach(() => {
  for (const cmd of ['restore_items', 'move_to_folder']) window.__vanduMock!.fail(cmd, null);
});

describe('resume, pause and toggle', () => {
  test.each<[string, DownloadItem[], string, string, unknown[]]>([
    ['resume on completed items sends nothing', [item('a', 'completed'), item('b', 'completed')], 'resume', 'start_items', []],
    ['resume on a queued item sends start_items', [item('a', 'queued'), item('b', 'downloading')], 'resume', 'start_items', [{ ids: ['a'] }]],
    ['resume takes idle, paused and failed', [item('a', 'idle'), item('b', 'paused'), item('c', 'failed')], 'resume', 'start_items', [{ ids: ['a', 'b', 'c'] }]],
    ['pause takes the pausable ones only', [item('a', 'queued'), item('b', 'paused'), item('c', 'processing')], 'pause', 'pause_items', [{ ids: ['a', 'c'] }]],
    ['toggle pauses when any can pause', [item('a', 'paused'), item('b', 'downloading')], 'toggle', 'pause_items', [{ ids: ['b'] }]],
    ['toggle resumes otherwise', [item('a', 'paused'), item('b', 'completed')], 'toggle', 'start_items', [{ ids: ['a'] }]],
  ])('%s', async (_why, list, action, cmd, sent) => {
    given(list);
    const run = actions()[action as 'resume'];
    await run([...list.map((i) => i.id), 'unknown']);
    expect(calls(cmd)).toEqual(sent);
  });
});

describe('requestDelete', () => {
  test.each<[string, object, string, boolean, unknown[], object | null]>([
    ['confirmation off, trash on: to the trash without a dialog', { general: { confirmDelete: false, useTrash: true } }, 'all', false,
      [{ ids: ['a'], deleteFiles: false, permanent: false }], null],
    ['missing settings count as trash on', {}, 'all', false, [{ ids: ['a'], deleteFiles: false, permanent: false }], null],
    ['trash off: permanent', { general: { useTrash: false } }, 'all', false, [{ ids: ['a'], deleteFiles: false, permanent: true }], null],
    ['the trash view always opens the dialog', { general: { confirmDelete: false } }, 'trash', false, [],
      { kind: 'delete', ids: ['a'], trash: true, withFiles: false }],
    ['with files opens the dialog even with confirmation off', { general: { confirmDelete: false } }, 'all', true, [],
      { kind: 'delete', ids: ['a'], trash: false, withFiles: true }],
    ['confirmation on opens the dialog', { general: { confirmDelete: true } }, 'all', false, [],
      { kind: 'delete', ids: ['a'], trash: false, withFiles: false }],
  ])('%s', async (_why, settings, view, withFiles, sent, dialog) => {
    given([item('a', 'paused')], settings, { kind: view });
    items.setState({ selection: ['a'] });
    await actions().requestDelete(['a'], withFiles);
    expect(calls('delete_items')).toEqual(sent);
    expect(ui.getState().dialog).toEqual(dialog);
    if (sent.length) expect(items.getState().selection).toEqual([]);
  });

  test('an empty list does nothing', async () => {
    given([], { general: { confirmDelete: true } });
    await actions().requestDelete([]);
    expect(ui.getState().dialog).toBeNull();
  });
});

describe('messages', () => {
  test('moving three items of which one runs: "2 moved, 1 stayed"', async () => {
    given([item('a1', 'downloading', { saveDir: '/start' }), item('a2', 'completed'), item('a3', 'paused')]);
    picked = '/new';
    await actions().moveToFolder(['a1', 'a2', 'a3']);
    expect(calls('move_to_folder')).toEqual([{ ids: ['a1', 'a2', 'a3'], dir: '/new' }]);
    expect(toasts()).toEqual([{ kind: 'info', title: '2 moved, 1 stayed',
      body: 'Running and partly downloaded downloads, and torrents, stay in their folder.' }]);
  });

  test('a cancelled folder picker sends nothing', async () => {
    given([item('a2', 'completed')]);
    await actions().moveToFolder(['a2']);
    expect(calls('move_to_folder')).toEqual([]);
  });

  test.each([
    [['a2'], 'Download moved'], [['a2', 'a3'], '2 downloads moved'],
  ])('moving %j shows "%s"', async (ids, title) => {
    given([item('a2', 'completed'), item('a3', 'paused')]);
    picked = '/new';
    await actions().moveToFolder(ids);
    expect(toasts()).toEqual([{ kind: 'success', title, body: undefined }]);
  });

  test.each<[string, DownloadItem[], object]>([
    ['one unfinished', [item('a3', 'paused', { trashed: true })], { kind: 'success', title: 'Download restored', body: 'Press Resume to continue where it stopped.' }],
    ['two finished', [item('a2', 'completed', { trashed: true }), item('a4', 'completed', { trashed: true })],
      { kind: 'success', title: '2 downloads restored', body: undefined }],
  ])('restoring %s', async (_why, list, shown) => {
    given(list);
    await actions().restore(list.map((i) => i.id));
    expect(toasts()).toEqual([shown]);
  });

  test('a failed restore shows its error only', async () => {
    window.__vanduMock!.fail('restore_items', 'disk gone');
    given([item('a3', 'paused')]);
    await actions().restore(['a3']);
    expect(toasts()).toEqual([{ kind: 'error', title: 'Could not restore', body: 'disk gone' }]);
  });

  test('copying links joins them by line feeds', async () => {
    given([item('a', 'paused'), item('b', 'paused')]);
    await actions().copyLinks(['a', 'b']);
    await actions().copyLinks(['b']);
    expect(copied).toEqual(['https://x.example/a\nhttps://x.example/b', 'https://x.example/b']);
    expect(toasts().map((t) => t.title)).toEqual(['2 links copied', 'Link copied']);
  });

  test('activate opens a completed item and shows the details of another', async () => {
    given([item('a', 'completed'), item('b', 'paused')]);
    await actions().activate('a').catch(() => {});
    await actions().activate('b').catch(() => {});
    expect(calls('open_item')).toEqual([{ id: 'a' }]);
    expect(calls('open_details')).toEqual([{ id: 'b' }]);
  });
});

test.each([
  [{ kind: 'all' }, ['q1', 'main'], 'main'],
  [{ kind: 'queue', id: 'q1' }, ['q1', 'main'], 'q1'],
  [{ kind: 'queue', id: 'gone' }, ['q1', 'main'], 'main'],
  [{ kind: 'all' }, ['q1', 'q2'], 'q1'],
  [{ kind: 'all' }, [], undefined],
])('the toolbar queue in %j among %j is %s', (view, queues, chosen) => {
  expect(toolbarQueue(view, queues.map((id) => ({ id }) as never))?.id).toBe(chosen);
});
