// A progress tick renders neither the sidebar nor the status bar's counts; an item change does.
// The grabber projects and the launchers: their counts, which entry is current, what a click and
// the project menu send.
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { Profiler } from 'react';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { invoke } from '../../shell/bridge/client';
import type { DownloadItem, GrabberProject } from '../../shell/records/generated';
import { emptyItemData } from '../../shell/stores/item_data';
import { itemStore } from '../../shell/stores/item_store';
import { uiStore, type MenuEntry } from '../../shell/stores/ui_store';
import { setSidebarCollapsed } from '../../shell/appearance/sidebar_fold';
import { Sidebar } from './Sidebar';
import { grabberProjectMenu } from './sidebar_menus';
import { testSpeed } from '../../shell/speed/fixtures/test_speed';

const item = (id: string, status: DownloadItem['status']): DownloadItem =>
  ({ id, status, category: 'other', queueId: 'main', trashed: false, fileName: `${id}.bin`, downloaded: 0, size: 1000 }) as DownloadItem;
const file = (n: number) => ({ url: `http://127.0.0.1/${n}.jpg`, fileName: `${n}.jpg`, size: 10, mime: null, referer: '', depth: 1 });
const project = (id: string, name: string, files: number | null): GrabberProject => ({
  id, name, config: {}, results: files === null ? null : { files: Array.from({ length: files }, (_, n) => file(n)), pages: 1, running: false },
  createdAt: 1, updatedAt: 1,
});
const projects = [project('p1', 'Gallery <b>', 3), project('p2', 'Docs', null)];

// The mock's stored projects, set before the client starts it.
window.__vanduMockSetup = { grabberProjects: projects };
const calls = (cmd: string) => window.__vanduMock!.log.filter((c) => c.cmd === cmd).map((c) => c.args);

beforeEach(async () => {
  await invoke('native_material');
  (window.__vanduMock!.log as unknown[]).length = 0;
  itemStore.setState({ ...emptyItemData(), ready: true, grabberProjects: projects });
  uiStore.setState({ pane: 'downloads', sheet: null });
  setSidebarCollapsed(false);
});
afterEach(cleanup);

test('progress renders nothing in the sidebar; a finished item moves its counts', () => {
  itemStore.setState({ ready: true, items: { a: item('a', 'downloading'), b: item('b', 'completed') } });
  let renders = 0;
  const view = render(<Profiler id="sidebar" onRender={() => void (renders += 1)}><Sidebar /></Profiler>);
  const count = (v: string) => view.container.querySelector(`[data-view="${v}"] .side-item__count`)?.textContent;
  expect([count('all/'), count('status/finished'), count('status/unfinished')]).toEqual(['2', '1', '1']);
  const before = renders;
  act(() => itemStore.getState().handleCoreEvent({ type: 'progress', payload: [
    { id: 'a', status: 'downloading', downloaded: 500, size: 1000, speed: 10, etaSecs: 50, connections: 1, detail: null }] }));
  expect(renders).toBe(before);
  act(() => itemStore.getState().handleCoreEvent({ type: 'itemUpdated', payload: item('a', 'completed') }));
  expect(renders).toBeGreaterThan(before);
  expect([count('all/'), count('status/finished'), count('status/unfinished')]).toEqual(['2', '2', '0']);
});

test('a project shows its name as text and its count; its view is current only while the pane is downloads', () => {
  itemStore.setState({ view: { kind: 'grabber', id: 'p1' } });
  const view = render(<Sidebar />);
  const entry = (id: string) => view.container.querySelector<HTMLElement>(`[data-view="grabber/${id}"]`)!;
  expect([entry('p1').textContent, entry('p2').textContent]).toEqual(['Gallery <b>3', 'Docs0']);
  expect(entry('p1').getAttribute('aria-current')).toBe('page');
  act(() => uiStore.getState().setPane('relay'));
  expect(entry('p1').getAttribute('aria-current')).toBeNull();
  // The relay pane's own entry is the current one then.
  expect([...view.container.querySelectorAll<HTMLElement>('.side-item--current')].map((e) => e.dataset.entry)).toEqual(['relay']);
  // A click shows the downloads pane with the project's view.
  fireEvent.click(entry('p2'));
  expect([uiStore.getState().pane, itemStore.getState().view]).toEqual(['downloads', { kind: 'grabber', id: 'p2' }]);
  expect(entry('p2').getAttribute('aria-current')).toBe('page');
});

test('"AI models" under "Tools" opens the model window; "New grabber project" opens the sheet without a project', async () => {
  const view = render(<Sidebar />);
  const headings = [...view.container.querySelectorAll('.sidebar__heading > span')].map((h) => h.textContent);
  expect(headings).toEqual(['Categories', 'Queues', 'Devices', 'Tools', 'Grabber']);
  const models = view.getByText('AI models').closest('button')!;
  expect(models.dataset.tip).toBe('Download a model from Hugging Face');
  fireEvent.click(models);
  await expect.poll(() => calls('open_window')).toEqual([{ kind: 'model', id: null }]);
  fireEvent.click(view.getByRole('button', { name: 'New grabber project' }));
  expect(uiStore.getState().sheet).toEqual({ kind: 'grabber' });
});

test('"Convert" and "Make smaller" stand before "AI models" and open the tools window with the selected media files', async () => {
  const done = (id: string, fileName: string): DownloadItem => ({ ...item(id, 'completed'), saveDir: '/d', fileName });
  itemStore.setState({ items: { a: done('a', 'clip.mp4'), b: done('b', 'song.mp3'), c: item('c', 'downloading') }, selection: ['a', 'b'] });
  const view = render(<Sidebar />);
  const tools = [...view.container.querySelectorAll<HTMLElement>('[data-entry]')].map((e) => e.dataset.entry);
  expect(tools.slice(tools.indexOf('convert'), tools.indexOf('models') + 1)).toEqual(['convert', 'shrink', 'models']);
  fireEvent.click(view.getByRole('button', { name: 'Convert' }));
  await expect.poll(() => calls('open_tools')).toEqual([{ request: { tab: 'convert', paths: ['/d/clip.mp4', '/d/song.mp3'] } }]);
  act(() => itemStore.setState({ selection: ['c'] }));
  fireEvent.click(view.getByRole('button', { name: 'Make smaller' }));
  await expect.poll(() => calls('open_tools')).toHaveLength(2);
  expect(calls('open_tools')[1]).toEqual({ request: { tab: 'shrink', paths: [] } });
});

test('collapsed, launchers and projects keep their labels as tooltip and accessible name', () => {
  setSidebarCollapsed(true);
  const view = render(<Sidebar />);
  for (const name of ['Phone Relay', 'Convert', 'Make smaller', 'AI models', 'Gallery <b>', 'Docs']) {
    const button = view.getByRole('button', { name });
    expect(button.dataset.tip).toBe(name);
  }
});

test('"Delete project" on the shown project replaces the projects with the stored list and leaves the view', async () => {
  itemStore.setState({ view: { kind: 'grabber', id: 'p1' } });
  const menu = grabberProjectMenu('p1')!;
  expect(menu.map((e) => (e.type === 'item' ? e.label : '-'))).toEqual(['Open project…', '-', 'Delete project']);
  const run = (label: string) => (menu.find((e) => e.type === 'item' && e.label === label) as Extract<MenuEntry, { type: 'item' }>).run?.();
  run('Open project…');
  expect(uiStore.getState().sheet).toEqual({ kind: 'grabber', projectId: 'p1' });
  run('Delete project');
  await expect.poll(() => itemStore.getState().grabberProjects.map((p) => p.id)).toEqual(['p2']);
  expect(calls('delete_grabber_project')).toEqual([{ projectId: 'p1' }]);
  expect(calls('grabber_projects')).toHaveLength(1);
  expect(itemStore.getState().view).toEqual({ kind: 'grabber', id: 'p1' });
  // A project that has gone opens no menu.
  expect(grabberProjectMenu('p1')).toBeNull();
});

test('the list\'s edges are measured again when the number of grabber projects changes', () => {
  const view = render(<Sidebar />);
  const list = view.container.querySelector<HTMLElement>('.sidebar__list')!;
  expect(list.classList.contains('sidebar__list--fade-bottom')).toBe(false);
  // jsdom lays nothing out: the list is given a height that leaves 200 px below.
  Object.defineProperty(list, 'scrollHeight', { configurable: true, value: 500 });
  Object.defineProperty(list, 'clientHeight', { configurable: true, value: 300 });
  act(() => itemStore.setState({ grabberProjects: [...projects, project('p3', 'More', 1)] }));
  expect(list.classList.contains('sidebar__list--fade-bottom')).toBe(true);
});

describe('"Phone Relay" under "Devices"', () => {
  const relayEntry = () => document.querySelector<HTMLElement>('[data-entry="relay"]')!;
  test.each([
    { why: 'current while relay, no dot while unavailable', pane: 'relay', snap: { source: 'unavailable' }, current: true, dot: null },
    { why: 'not current over the downloads, the ready link\'s dot', pane: 'downloads', snap: { source: 'native', link: 'ready' }, current: false, dot: 'ok' },
    { why: 'a pairing link\'s dot is busy', pane: 'relay', snap: { source: 'native', link: 'pairing' }, current: true, dot: 'busy' },
    { why: 'a failed link\'s dot is bad', pane: 'downloads', snap: { source: 'native', link: 'failed' }, current: false, dot: 'bad' },
  ] as const)('$why', ({ pane, snap, current, dot }) => {
    const speed = testSpeed();
    speed.backend.answer = snap;
    speed.receive(snap);
    uiStore.setState({ pane });
    speed.show(<Sidebar />);
    expect(relayEntry().getAttribute('aria-current')).toBe(current ? 'page' : null);
    expect(relayEntry().querySelector<HTMLElement>('.relay-link-dot')?.dataset.tone ?? null).toBe(dot);
  });

  test('a click shows the relay pane; the entry holds the relay polling', async () => {
    const speed = testSpeed();
    speed.show(<Sidebar />);
    await expect.poll(() => speed.backend.snapshots).toBeGreaterThan(0);
    fireEvent.click(relayEntry());
    expect(uiStore.getState().pane).toBe('relay');
    expect(relayEntry().getAttribute('aria-current')).toBe('page');
  });
});
