import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import type { CoreEvent } from '../shell/records/generated';

type Modules = { toasts: typeof import('../shell/stores/toast_store'); core: typeof import('./core_toasts') };
let m: Modules;

beforeEach(async () => {
  vi.resetModules();
  m = { toasts: await import('../shell/stores/toast_store'), core: await import('./core_toasts') };
});
afterEach(() => {
  window.__vanduMock?.stop();
  delete window.__vanduMock;
});

const shown = () => m.toasts.toastStore.getState().toasts.map(({ kind, title, body }) => ({ kind, title, body }));

test.each<[string, CoreEvent, object[]]>([
  ['a failure with its error', { type: 'failed', payload: { fileName: 'a.iso', error: 'HTTP 404' } as never },
    [{ kind: 'error', title: 'Download failed', body: 'a.iso — HTTP 404' }]],
  ['a failure without one', { type: 'failed', payload: { fileName: 'a.iso', error: null } as never },
    [{ kind: 'error', title: 'Download failed', body: 'a.iso' }]],
  ['a finished queue by its name', { type: 'queueFinished', payload: { queue_id: 'q', name: 'Night' } },
    [{ kind: 'success', title: 'Night finished', body: undefined }]],
  ['a notice', { type: 'notify', payload: { title: 'Hello', body: 'there' } }, [{ kind: 'info', title: 'Hello', body: 'there' }]],
  ['one copied link', { type: 'clipboardUrls', payload: ['https://x.example/a'] },
    [{ kind: 'info', title: 'Link copied', body: 'https://x.example/a' }]],
  ['no copied link', { type: 'clipboardUrls', payload: [] }, []],
  ['an event of the store only', { type: 'itemUpdated', payload: {} as never }, []],
])('%s', (_name, event, toasts) => {
  m.core.showCoreToast(event);
  expect(shown()).toEqual(toasts);
});

test('Download on one copied link adds it as an address', async () => {
  m.core.showCoreToast({ type: 'clipboardUrls', payload: ['https://x.example/a'] });
  const [only] = m.toasts.toastStore.getState().toasts;
  m.toasts.runToastAction(only!.id);
  await vi.waitFor(() => expect(window.__vanduMock?.log).toContainEqual({ cmd: 'add_url', args: { args: { url: 'https://x.example/a' } } }), { timeout: 30_000 });
});

test('an address added again while another download has it warns with the names; one in the trash does not count', async () => {
  const { itemStore } = await import('../shell/stores/item_store');
  const item = (id: string, url: string, change: object = {}) => ({ id, url, fileName: `${id}.iso`, finalUrl: null, trashed: false, ...change });
  itemStore.setState({ items: {
    old: item('old', 'https://x.example/a.iso'), moved: item('moved', 'https://x.example/m', { finalUrl: 'https://cdn.example/b.iso' }),
    binned: item('binned', 'https://x.example/c.iso', { trashed: true }),
  } as never });
  m.core.showCoreToast({ type: 'itemsAdded', payload: [item('new', 'https://x.example/a.iso')] as never });
  expect(shown()).toEqual([{ kind: 'warning', title: 'This address was already in the list', body: 'new.iso' }]);
  m.core.showCoreToast({ type: 'itemsAdded', payload: [item('n2', 'https://cdn.example/b.iso'), item('n3', 'https://x.example/a.iso'), item('n4', 'https://x.example/c.iso')] as never });
  expect(shown().at(-1)).toEqual({ kind: 'warning', title: 'This address was already in the list', body: 'n2.iso, n3.iso' });
  // A batch whose entries are new says nothing.
  m.core.showCoreToast({ type: 'itemsAdded', payload: [item('n5', 'https://x.example/new.iso')] as never });
  expect(shown()).toHaveLength(2);
});
