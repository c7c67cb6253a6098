// Files dragged onto the tools window: the drag flag follows the host's steps, and a drop adds
// the dropped paths to those loaded (through the window's own loading).
import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import type { MediaFile } from '../../shell/records/generated';
import { takeFileDropStep } from './file_drops';

const host = vi.hoisted(() => ({
  handlers: new Map<string, (payload: unknown) => void>(),
  mediaInspect: vi.fn(),
  mediaPlan: vi.fn(async () => []),
  mediaJobs: vi.fn(async () => []),
  toolStatus: vi.fn(async () => null),
}));
vi.mock('../../shell/bridge/client', () => ({
  onAppEvent: (name: string, handler: (payload: unknown) => void) => {
    host.handlers.set(name, handler);
    return Promise.resolve(() => host.handlers.delete(name));
  },
  onCoreEvent: () => Promise.resolve(() => {}),
}));
vi.mock('../../shell/bridge/commands', () => host);

const { useToolsWindow } = await import('./use_tools_window');

const record = (path: string) => ({ path, name: path.slice(1), kind: 'video', targets: ['mp3'], problem: null }) as unknown as MediaFile;
// Waits on what a load brings (an answer, then a render), bounded.
const settled = { timeout: 10_000 };
const step = async (payload: unknown) => {
  await act(async () => host.handlers.get('file-drop')!(payload));
};

// Each window unmounted after its test, so that no forecast of it lands after the test's end.
afterEach(cleanup);

beforeEach(() => {
  host.handlers.clear();
  host.mediaInspect.mockReset();
  host.mediaInspect.mockImplementation(async (paths: string[]) => paths.map(record));
});

test.each([
  ['enter sets the flag', [{ type: 'enter' }], true],
  ['over sets it', [{ type: 'over' }], true],
  ['leave clears it', [{ type: 'enter' }, { type: 'over' }, { type: 'leave' }], false],
  ['a drop clears it', [{ type: 'enter' }, { type: 'drop', paths: ['/a.mp4'] }], false],
  ['a drop without paths clears it', [{ type: 'over' }, { type: 'drop', paths: [] }], false],
  ['a drop whose paths are no list clears it', [{ type: 'enter' }, { type: 'drop', paths: 'x' }], false],
  ['other payloads change nothing', [{ type: 'enter' }, null, 'drop', { type: 'dragging' }, []], true],
] as const)('%s', (_name, steps, flag) => {
  let dragging: boolean | null = null;
  for (const s of steps) takeFileDropStep(s, { setDragging: (on) => (dragging = on), addPaths: () => {} });
  expect(dragging).toBe(flag);
});

test('only dropped paths that are non-empty texts are added, and only when there are some', () => {
  const added: string[][] = [];
  const to = { setDragging: () => {}, addPaths: (p: string[]) => added.push(p) };
  takeFileDropStep({ type: 'drop', paths: ['/a.mp4', 7, '', null, '/b.png'] }, to);
  takeFileDropStep({ type: 'drop', paths: [] }, to);
  takeFileDropStep({ type: 'drop' }, to);
  takeFileDropStep({ type: 'over', paths: ['/c.mp4'] }, to);
  expect(added).toEqual([['/a.mp4', '/b.png']]);
});

test('the window outlines while files are over it and adds a drop to the files it holds', async () => {
  const { result } = renderHook(() => useToolsWindow({ tab: 'convert', paths: ['/a.mp4'] }, () => {}));
  await vi.waitFor(() => expect(result.current.state.files.map((f) => f.path)).toEqual(['/a.mp4']), settled);
  expect(result.current.dragging).toBe(false);
  await step({ type: 'enter' });
  expect(result.current.dragging).toBe(true);
  await step({ type: 'over' });
  expect(result.current.dragging).toBe(true);
  await step({ type: 'leave' });
  expect(result.current.dragging).toBe(false);
  await step({ type: 'drop', paths: ['/b.png', '/a.mp4'] });
  expect(result.current.dragging).toBe(false);
  await vi.waitFor(() => expect(result.current.state.files.map((f) => f.path)).toEqual(['/a.mp4', '/b.png']), settled);
  // The file already loaded is not read again; the new one is read once.
  expect(host.mediaInspect.mock.calls).toEqual([[['/a.mp4']], [['/b.png']]]);
});

test('a drop while a file is still being read adds to it rather than replacing it', async () => {
  let settle!: (files: MediaFile[]) => void;
  host.mediaInspect.mockImplementationOnce(() => new Promise<MediaFile[]>((resolve) => (settle = resolve)));
  const { result } = renderHook(() => useToolsWindow({ tab: 'shrink', paths: ['/slow.mkv'] }, () => {}));
  await vi.waitFor(() => expect(result.current.state.reading).toEqual(['/slow.mkv']), settled);
  await step({ type: 'drop', paths: ['/c.jpg'] });
  await vi.waitFor(() => expect(result.current.state.files.map((f) => f.path)).toEqual(['/c.jpg']), settled);
  await act(async () => settle([record('/slow.mkv')]));
  expect(result.current.state.files.map((f) => f.path)).toEqual(['/c.jpg', '/slow.mkv']);
});
