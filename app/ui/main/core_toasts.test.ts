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
