import { beforeEach, expect, test, vi } from 'vitest';
import type { CoreEvent, DownloadItem, MediaJob } from '../records/generated';
import { toastStore } from '../stores/toast_store';

const bridge = vi.hoisted(() => ({
  handlers: [] as ((event: CoreEvent) => void)[],
  mediaStart: vi.fn(),
  revealPath: vi.fn(async () => null),
  openTools: vi.fn(async () => null),
}));
vi.mock('../bridge/client', () => ({
  onCoreEvent: (handler: (event: CoreEvent) => void) => {
    bridge.handlers.push(handler);
    return Promise.resolve(() => {});
  },
}));
vi.mock('../bridge/commands', () => bridge);

const { openToolsWindow, quickConvert } = await import('./quick_convert');

const clip = { id: 'i', status: 'completed', trashed: false, saveDir: '/d', fileName: 'clip.mp4' } as DownloadItem;
const job = (id: string, more: Partial<MediaJob>) => ({ id, name: 'clip.mp4', output: null, problem: null, ...more }) as MediaJob;
const emit = (payload: MediaJob) => bridge.handlers.forEach((h) => h({ type: 'mediaJob', payload }));
const toasts = () => toastStore.getState().toasts.map((t) => ({ kind: t.kind, title: t.title, body: t.body, action: t.action?.label }));

beforeEach(() => {
  vi.useFakeTimers();
  toastStore.setState({ toasts: [] });
  vi.clearAllMocks();
});

test('a conversion announces itself and its output, once', async () => {
  bridge.mediaStart.mockResolvedValueOnce([job('j1', { state: 'queued' })]);
  await quickConvert(clip, 'mp3');
  expect(bridge.mediaStart).toHaveBeenCalledWith({ op: 'convert', paths: ['/d/clip.mp4'], target: 'mp3' });
  expect(toasts()).toEqual([{ kind: 'info', title: 'Converting to MP3…', body: 'clip.mp4', action: 'Show progress' }]);
  emit(job('j1', { state: 'running' }));
  emit(job('j1', { state: 'done', output: '/d/clip.mp3' }));
  emit(job('j1', { state: 'done', output: '/d/clip.mp3' }));
  expect(toasts().slice(1)).toEqual([{ kind: 'success', title: 'Converted to MP3', body: 'clip.mp3', action: 'Show in folder' }]);
  toastStore.getState().toasts[1]!.action!.run();
  expect(bridge.revealPath).toHaveBeenCalledWith('/d/clip.mp3');
});

test('a failure names the file and the problem with the target; a cancel and others’ jobs stay quiet', async () => {
  bridge.mediaStart.mockResolvedValueOnce([job('j2', { state: 'queued' })]).mockResolvedValueOnce([job('j3', { state: 'queued' })]);
  await quickConvert(clip, 'gif');
  await quickConvert(clip, 'webm');
  toastStore.setState({ toasts: [] });
  emit(job('j2', { state: 'failed', problem: 'tooLong' }));
  emit(job('j3', { state: 'cancelled' }));
  emit(job('other', { state: 'failed' }));
  expect(toasts()).toEqual([{ kind: 'error', title: 'Couldn’t convert clip.mp4', body: 'GIF is for short clips: this video is longer than a minute.', action: undefined }]);
});

test('a refused start shows the back end’s text and follows nothing', async () => {
  bridge.mediaStart.mockRejectedValueOnce(new Error('The media lock is held'));
  await quickConvert(clip, 'mp3');
  expect(toasts()).toEqual([{ kind: 'error', title: 'Could not start the conversion', body: 'The media lock is held', action: undefined }]);
});

test('an item that cannot be converted sends nothing', async () => {
  await quickConvert({ ...clip, fileName: 'setup.exe' }, 'mp3');
  expect(bridge.mediaStart).not.toHaveBeenCalled();
});

test('a tools window that cannot open says so with the back end’s text', async () => {
  bridge.openTools.mockRejectedValueOnce(new Error('no display'));
  await openToolsWindow({ tab: 'shrink', paths: ['/d/clip.mp4'] });
  expect(bridge.openTools).toHaveBeenCalledWith({ tab: 'shrink', paths: ['/d/clip.mp4'] });
  expect(toasts()).toEqual([{ kind: 'error', title: 'Could not open Tools', body: 'no display', action: undefined }]);
});
