// The "What’s inside" section around its commands: the lone folders opened, the rows drawn of a
// large archive, the buttons without a folder, a large entry's bar and stop, and progress events.
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, beforeEach, expect, test, vi } from 'vitest';
import type { CoreEvent, ZipEntry } from '../../shell/records/generated';

const commands = vi.hoisted(() => ({ zipContents: vi.fn(), extractZipFile: vi.fn(), cancelZipFile: vi.fn(), revealPath: vi.fn() }));
const events = vi.hoisted(() => ({ handlers: [] as ((event: CoreEvent) => void)[] }));
vi.mock('../../shell/bridge/commands', () => commands);
vi.mock('../../shell/bridge/client', () => ({
  onCoreEvent: (handler: (event: CoreEvent) => void) => {
    events.handlers.push(handler);
    return Promise.resolve(() => {});
  },
}));

const { ZipContents } = await import('./ZipContents');
const { LARGE_ENTRY, ROW_OVERSCAN } = await import('./zip_contents_model');

// jsdom lays nothing out: the tree reports room for 8 rows of 28 px.
const VISIBLE_ROWS = 8;
beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, 'clientHeight', { configurable: true, get: () => VISIBLE_ROWS * 28 });
  Object.defineProperty(HTMLElement.prototype, 'clientWidth', { configurable: true, get: () => 600 });
});
afterAll(() => {
  Reflect.deleteProperty(HTMLElement.prototype, 'clientHeight');
  Reflect.deleteProperty(HTMLElement.prototype, 'clientWidth');
});

function later<T>() {
  let settle!: (value: T) => void;
  let fail!: (error: unknown) => void;
  const promise = new Promise<T>((resolve, reject) => ((settle = resolve), (fail = reject)));
  return { promise, settle, fail };
}

const entry = (index: number, path: string, size = 10, extractable = true): ZipEntry =>
  ({ index, path, size, encrypted: false, extractable });

async function opened(entries: ZipEntry[], folder = '/out') {
  commands.zipContents.mockResolvedValue(entries);
  const view = render(<ZipContents captureId="c1" folder={folder} />);
  await act(async () => {
    fireEvent.click(screen.getByRole('button', { name: /What’s inside/ }));
  });
  return view;
}

const send = (event: CoreEvent) => act(() => events.handlers.forEach((h) => h(event)));

beforeEach(() => {
  events.handlers.length = 0;
  for (const f of Object.values(commands)) f.mockReset();
  commands.cancelZipFile.mockResolvedValue(null);
});
afterEach(cleanup);

test('an archive under one folder app/bin opens with both expanded, and the head counts its files', async () => {
  await opened([entry(0, 'app/bin/run', 100), entry(1, 'app/bin/tool', 24), entry(2, 'app/bin/lib/x.so', 1)]);
  expect(commands.zipContents).toHaveBeenCalledWith('c1');
  const rows = [...document.querySelectorAll('[role="treeitem"]')].map((r) => `${r.getAttribute('aria-level')}:${r.getAttribute('data-path')}`);
  expect(rows).toEqual(['1:app', '2:app/bin', '3:app/bin/lib', '3:app/bin/run', '3:app/bin/tool']);
  expect(screen.getByRole('button', { name: /What’s inside/ }).textContent).toContain('3 files');
});

test('with 10,000 entries only the visible rows and 8 more are drawn', async () => {
  await opened(Array.from({ length: 10_000 }, (_, i) => entry(i, `f${String(i).padStart(5, '0')}.txt`)));
  expect(document.querySelectorAll('[role="treeitem"]').length).toBe(VISIBLE_ROWS + ROW_OVERSCAN);
});

test('with an empty folder every "Download just this file" is disabled', async () => {
  await opened([entry(0, 'a.txt'), entry(1, 'b.txt')], '  ');
  const buttons = screen.getAllByRole('button', { name: 'Download just this file' });
  expect(buttons).toHaveLength(2);
  expect(buttons.every((b) => (b as HTMLButtonElement).disabled)).toBe(true);
});

test('a large entry saving shows its bar and Stop; progress of another capture changes nothing; stopping it is silent', async () => {
  const extraction = later<string>();
  commands.extractZipFile.mockReturnValue(extraction.promise);
  await opened([entry(4, 'big.iso', LARGE_ENTRY), entry(5, 'small.txt', LARGE_ENTRY - 1)]);
  await act(async () => fireEvent.click(screen.getAllByRole('button', { name: 'Download just this file' })[0]!));
  expect(commands.extractZipFile).toHaveBeenCalledWith('c1', 4, '/out');
  const bar = screen.getByRole('progressbar', { name: 'big.iso progress' });
  expect(bar.getAttribute('aria-valuenow')).toBe('0');
  send({ type: 'zipProgress', payload: { captureId: 'other', index: 4, done: LARGE_ENTRY / 2, total: LARGE_ENTRY } });
  expect(bar.getAttribute('aria-valuenow')).toBe('0');
  send({ type: 'zipProgress', payload: { captureId: 'c1', index: 4, done: LARGE_ENTRY / 2, total: LARGE_ENTRY } });
  expect(bar.getAttribute('aria-valuenow')).toBe('50');
  await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Stop' })));
  expect(commands.cancelZipFile).toHaveBeenCalledWith('c1', 4);
  await act(async () => extraction.fail(new Error('zip:cancelled')));
  expect(screen.queryByRole('progressbar')).toBeNull();
  expect(screen.queryByRole('alert')).toBeNull();
  expect(screen.getAllByRole('button', { name: 'Download just this file' })).toHaveLength(2);
});

test('a smaller entry shows a spinner and no Stop; saved, it offers Show in folder; a failure shows its text', async () => {
  const first = later<string>();
  commands.extractZipFile.mockReturnValueOnce(first.promise).mockRejectedValueOnce(new Error('zip:unsupported'));
  commands.revealPath.mockResolvedValue(null);
  await opened([entry(0, 'a.txt', 3 * 1024 * 1024), entry(1, 'b.txt')]);
  await act(async () => fireEvent.click(screen.getAllByRole('button', { name: 'Download just this file' })[0]!));
  expect(screen.queryByRole('button', { name: 'Stop' })).toBeNull();
  expect(screen.queryByRole('progressbar')).toBeNull();
  await act(async () => first.settle('/out/a.txt'));
  await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Show in folder' })));
  expect(commands.revealPath).toHaveBeenCalledWith('/out/a.txt');
  await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Download just this file' })));
  expect(screen.getByRole('alert').textContent).toBe('The server didn’t answer as expected. Try again later.');
});

test('a failed listing shows its text and is read again only when the section is opened again', async () => {
  commands.zipContents.mockRejectedValueOnce(new Error('zip:noRanges'));
  render(<ZipContents captureId="c1" folder="/out" />);
  const head = screen.getByRole('button', { name: /What’s inside/ });
  await act(async () => fireEvent.click(head));
  expect(screen.getByText("This file's contents can't be previewed before downloading.")).toBeTruthy();
  expect(commands.zipContents).toHaveBeenCalledTimes(1);
  commands.zipContents.mockResolvedValueOnce([]);
  await act(async () => fireEvent.click(head));
  await act(async () => fireEvent.click(head));
  expect(commands.zipContents).toHaveBeenCalledTimes(2);
  expect(screen.getByText('This archive is empty.')).toBeTruthy();
});
