import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { CoreEvent, DownloadItem, JobProgress, Settings } from '../records/generated';
import type { MockHook } from '../bridge/mock/backend';
import { fixtureBootstrap } from '../bridge/mock/fixtures';

type Modules = {
  store: typeof import('./item_store');
  hooks: typeof import('../hooks');
  saver: typeof import('../settings/save_settings');
  toasts: typeof import('./toast_store');
};

// A fresh window: its own client (on the mock), store and toasts.
async function freshWindow(): Promise<Modules> {
  vi.resetModules();
  return {
    store: await import('./item_store'),
    hooks: await import('../hooks'),
    saver: await import('../settings/save_settings'),
    toasts: await import('./toast_store'),
  };
}

// The mock's hook, loaded by the client's first call.
async function mockHook(_m: Modules): Promise<MockHook> {
  const { invoke } = await import('../bridge/client');
  await invoke('native_material');
  return window.__vanduMock!;
}

const item = (id: string, status: DownloadItem['status'], downloaded = 10): DownloadItem =>
  ({ id, status, downloaded, fileName: `${id}.bin`, size: 100, error: null }) as DownloadItem;
const progress = (id: string, downloaded = 50): JobProgress =>
  ({ id, status: 'downloading', downloaded, size: 100, speed: 1, etaSecs: 1, connections: 1, detail: null }) as JobProgress;

afterEach(() => {
  window.__vanduMock?.stop();
  delete window.__vanduMock;
  vi.useRealTimers();
});

describe('core events', () => {
  type Start = { items?: DownloadItem[]; progress?: JobProgress[]; selection?: string[] };
  type Expect = { items?: Record<string, string>; progress?: string[]; selection?: string[]; downloaded?: Record<string, number> };
  const rows: [string, Start, CoreEvent[], Expect][] = [
    ['itemUpdated paused drops the live entry; the stored downloaded shows', { items: [item('a', 'downloading')], progress: [progress('a', 70)] },
      [{ type: 'itemUpdated', payload: item('a', 'paused', 60) }], { items: { a: 'paused' }, progress: [], downloaded: { a: 60 } }],
    ['itemUpdated downloading keeps the live entry', { items: [item('a', 'downloading')], progress: [progress('a')] },
      [{ type: 'itemUpdated', payload: item('a', 'downloading') }], { progress: ['a'] }],
    ['a progress list naming a completed item leaves no entry', { items: [item('a', 'completed'), item('b', 'downloading')] },
      [{ type: 'progress', payload: [progress('a'), progress('b')] }], { progress: ['b'] }],
    ['an entry for an unknown item is kept until itemsAdded brings it', {},
      [{ type: 'progress', payload: [progress('n')] }], { progress: ['n'] }],
    ['itemsAdded of an active item keeps the held entry', {},
      [{ type: 'progress', payload: [progress('n')] }, { type: 'itemsAdded', payload: [item('n', 'downloading')] }], { items: { n: 'downloading' }, progress: ['n'] }],
    ['itemsAdded of an inactive item drops the held entry', {},
      [{ type: 'progress', payload: [progress('n')] }, { type: 'itemsAdded', payload: [item('n', 'queued')] }], { items: { n: 'queued' }, progress: [] }],
    ['itemsRemoved drops an entry held for an unknown item', {},
      [{ type: 'progress', payload: [progress('n')] }, { type: 'itemsRemoved', payload: ['n'] }], { progress: [] }],
    ['itemsRemoved empties items, progress and the selection of those ids',
      { items: [item('a', 'downloading'), item('b', 'paused'), item('c', 'idle')], progress: [progress('a')], selection: ['a', 'c', 'b'] },
      [{ type: 'itemsRemoved', payload: ['a', 'b'] }], { items: { c: 'idle' }, progress: [], selection: ['c'] }],
    ['showMain without a payload changes nothing', { items: [item('a', 'idle')] }, [{ type: 'showMain' }], { items: { a: 'idle' } }],
    ['an unknown type changes nothing', { items: [item('a', 'idle')] }, [{ type: 'somethingNew', payload: [1] } as unknown as CoreEvent], { items: { a: 'idle' } }],
    ['a full itemsAdded after a lag updates the held items', { items: [item('a', 'downloading'), item('b', 'idle')], progress: [progress('a')] },
      [{ type: 'itemsAdded', payload: [item('a', 'completed', 100), item('b', 'failed')] }],
      { items: { a: 'completed', b: 'failed' }, progress: [], downloaded: { a: 100 } }],
  ];

  test.each(rows)('%s', async (_name, start, events, expected) => {
    const { store } = await freshWindow();
    const s = store.itemStore;
    s.setState({
      items: Object.fromEntries((start.items ?? []).map((i) => [i.id, i])),
      progress: Object.fromEntries((start.progress ?? []).map((p) => [p.id, p])),
      selection: start.selection ?? [],
    });
    const before = s.getState();
    for (const event of events) s.getState().handleCoreEvent(event);
    const after = s.getState();
    if (expected.items) {
      expect(Object.fromEntries(Object.values(after.items).map((i) => [i.id, i.status]))).toEqual(expected.items);
    }
    if (expected.progress) expect(Object.keys(after.progress).sort()).toEqual(expected.progress);
    if (expected.selection) expect(after.selection).toEqual(expected.selection);
    for (const [id, downloaded] of Object.entries(expected.downloaded ?? {})) expect(after.items[id]!.downloaded).toBe(downloaded);
    if (events.every((e) => e.type === 'showMain' || (e.type as string) === 'somethingNew')) expect(after).toBe(before);
  });

  test('settingsChanged replaces the settings and applies the appearance', async () => {
    const m = await freshWindow();
    const applied = vi.spyOn(m.hooks, 'applyAppearance');
    const settings = { general: { language: 'de' } } as unknown as Settings;
    m.store.itemStore.getState().handleCoreEvent({ type: 'settingsChanged', payload: settings });
    expect(m.store.itemStore.getState().settings).toEqual({ general: { language: 'de' } });
    expect(applied).toHaveBeenCalledWith({ general: { language: 'de' } }, true);
  });

  test('postActionPending sets the deadline from the clock', async () => {
    vi.useFakeTimers({ now: 1_000_000 });
    const { store } = await freshWindow();
    store.itemStore.getState().handleCoreEvent({ type: 'postActionPending', payload: { action: { type: 'sleep' }, seconds: 30 } });
    expect(store.itemStore.getState().postAction).toEqual({ type: 'sleep', deadline: 1_030_000 });
  });

  test('playSound goes to the sound player', async () => {
    const m = await freshWindow();
    const played = vi.spyOn(m.hooks, 'playSound');
    m.store.itemStore.getState().handleCoreEvent({ type: 'playSound', payload: { kind: 'queue' } });
    expect(played).toHaveBeenCalledWith('queue');
  });

  test('a finished grabber asks for the projects again', async () => {
    const m = await freshWindow();
    const hook = await mockHook(m);
    m.store.itemStore.getState().handleCoreEvent({ type: 'grabber', payload: { project_id: 'p', event: { type: 'pageVisited', url: 'u', depth: 0, pages: 1, queued: 0 } } });
    m.store.itemStore.getState().handleCoreEvent({ type: 'grabber', payload: { project_id: 'p', event: { type: 'finished', pages: 1, files: 0, cancelled: false } } });
    await vi.waitFor(() => expect(hook.calls('grabber_projects')).toBe(1), { timeout: 30_000 });
  });

  test('each project\'s run counts its two "finished" events; a new run starts again', async () => {
    const m = await freshWindow();
    const state = () => m.store.itemStore.getState();
    const grabber = (id: string, type: 'finished' | 'pageVisited'): CoreEvent => ({
      type: 'grabber',
      payload: { project_id: id, event: type === 'finished' ? { type, pages: 1, files: 0, cancelled: false } : { type, url: 'u', depth: 0, pages: 1, queued: 0 } },
    });
    const counts: Record<string, number>[] = [];
    for (const [id, type] of [['p', 'pageVisited'], ['p', 'finished'], ['q', 'finished'], ['p', 'finished'], ['p', 'finished'],
      ['p', 'pageVisited']] as const) {
      state().handleCoreEvent(grabber(id, type));
      counts.push({ ...state().grabberFinishes });
    }
    // A run with no page (nothing to crawl) sends its two "finished" events alone: the third is a new run's first.
    expect(counts).toEqual([{}, { p: 1 }, { p: 1, q: 1 }, { p: 2, q: 1 }, { p: 1, q: 1 }, { p: 0, q: 1 }]);
  });
});

describe('init', () => {
  test('fills the store from bootstrap and follows events', async () => {
    const m = await freshWindow();
    await m.store.itemStore.getState().init();
    const s = m.store.itemStore.getState();
    expect(s.ready).toBe(true);
    expect(s.version).toBe('1.0.9');
    expect(Object.keys(s.items).sort()).toEqual(fixtureBootstrap().items.map((i) => i.id).sort());
    window.__vanduMock!.emit({ type: 'itemsRemoved', payload: ['v3'] });
    expect(m.store.itemStore.getState().items.v3).toBeUndefined();
    // As the program's bridge sends them: JSON text.
    window.__vanduMock!.emitText(JSON.stringify({ type: 'itemsRemoved', payload: ['a1'] }));
    expect(m.store.itemStore.getState().items.a1).toBeUndefined();
  });

  test('a download that finishes while bootstrap is unanswered ends completed', async () => {
    const m = await freshWindow();
    const hook = await mockHook(m);
    // The mock's a1 is downloading, and stays so (no ticker) until the events below say otherwise.
    await (await import('../bridge/client')).invoke('start_items', { ids: ['a1'] });
    hook.stop();
    const release = hook.hold('bootstrap');
    const started = m.store.itemStore.getState().init();
    await vi.waitFor(() => expect(hook.calls('bootstrap')).toBe(1), { timeout: 30_000 });
    const fixture = fixtureBootstrap().items.find((i) => i.id === 'a1')!;
    const done: DownloadItem = { ...fixture, status: 'completed', downloaded: fixture.size! };
    hook.emit({ type: 'progress', payload: [progress('a1', 99)] });
    hook.emit({ type: 'completed', payload: done });
    hook.emit({ type: 'itemUpdated', payload: done });
    release();
    await started;
    const s = m.store.itemStore.getState();
    expect(s.items.a1!.status).toBe('completed');
    expect(s.progress.a1).toBeUndefined();
  });

  test('a failing native_material counts as true', async () => {
    const m = await freshWindow();
    const applied = vi.spyOn(m.hooks, 'applyAppearance');
    (await mockHook(m)).fail('native_material', 'no such thing');
    await m.store.itemStore.getState().init();
    expect(m.store.itemStore.getState().ready).toBe(true);
    expect(applied).toHaveBeenCalledWith(expect.anything(), true);
  });

  test('a failing bootstrap toasts "Vandu could not start" and leaves the store unready', async () => {
    const m = await freshWindow();
    const hook = await mockHook(m);
    hook.fail('bootstrap', 'database is locked');
    await m.toasts.toastOnError(m.store.itemStore.getState().init(), 'Vandu could not start');
    expect(m.store.itemStore.getState().ready).toBe(false);
    expect(m.toasts.toastStore.getState().toasts).toMatchObject([{ kind: 'error', title: 'Vandu could not start', body: 'database is locked' }]);
  });
});

describe('saveSettings', () => {
  beforeEach(() => vi.useRealTimers());

  test('patches made while a call is out go as one merged call with the last value', async () => {
    const m = await freshWindow();
    const hook = await mockHook(m);
    await m.store.itemStore.getState().init();
    const release = hook.hold('update_settings');
    const answers = Array.from({ length: 10 }, (_, i) => m.saver.saveSettings({ sounds: { volume: i / 10 } }));
    await vi.waitFor(() => expect(hook.calls('update_settings')).toBe(1), { timeout: 30_000 });
    release();
    const settled = await Promise.all(answers);
    const calls = hook.log.filter((c) => c.cmd === 'update_settings');
    expect(calls.map((c) => c.args)).toEqual([{ patch: { sounds: { volume: 0 } } }, { patch: { sounds: { volume: 0.9 } } }]);
    expect((settled[9] as { sounds: { volume: number } }).sounds.volume).toBe(0.9);
    expect((m.store.itemStore.getState().settings as { sounds: { volume: number } }).sounds.volume).toBe(0.9);
  });

  test.each([
    ['an answer is applied when no settingsChanged came meanwhile', false, { v: 'answer' }],
    ['an answer older than an applied settingsChanged is dropped', true, { v: 'event' }],
  ])('%s', async (_name, eventFirst, settled) => {
    let answer!: (settings: object) => void;
    vi.doMock('../bridge/commands', async (original) => ({
      ...(await original<object>()),
      updateSettings: () => new Promise((resolve) => (answer = resolve)),
    }));
    try {
      const m = await freshWindow();
      const s = m.store.itemStore;
      s.setState({ settings: { v: 'start' } as never });
      const saved = m.saver.saveSettings({ v: 'patch' });
      if (eventFirst) s.getState().handleCoreEvent({ type: 'settingsChanged', payload: { v: 'event' } as never });
      answer({ v: 'answer' });
      expect(await saved).toEqual({ v: 'answer' });
      expect(s.getState().settings).toEqual(settled);
    } finally {
      vi.doUnmock('../bridge/commands');
    }
  });

  test('a failure shows "Could not save settings" and changes nothing', async () => {
    const m = await freshWindow();
    const hook = await mockHook(m);
    await m.store.itemStore.getState().init();
    const before = m.store.itemStore.getState().settings;
    hook.fail('update_settings', 'invalid settings');
    expect(await m.saver.saveSettings({ sounds: { volume: 3 } })).toBeUndefined();
    expect(m.store.itemStore.getState().settings).toBe(before);
    expect(m.toasts.toastStore.getState().toasts).toMatchObject([{ title: 'Could not save settings', body: 'invalid settings' }]);
  });
});
