// The completion window's next steps: which rows a file gets and what each sends.
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import type { DownloadItem } from '../../shell/records/generated';

const commands = vi.hoisted(() => ({
  openTools: vi.fn(async () => null), extractItem: vi.fn(async () => null), openItem: vi.fn(), revealItem: vi.fn(), startFileDrag: vi.fn(),
}));
const controls = vi.hoisted(() => ({ close: vi.fn(async () => {}) }));
vi.mock('../../shell/bridge/commands', () => commands);
vi.mock('../../shell/window_controls', async (original) => ({ ...(await original<object>()), close: controls.close }));
vi.mock('../../shell/speed', () => ({ TimeSavedBox: () => null, useRelayDownloads: () => [], useRelayPolling: () => {} }));

const { default: CompleteWindow } = await import('../CompleteWindow');
const { itemStore } = await import('../../shell/stores/item_store');

function open(fileName: string) {
  const item = { id: 'a', status: 'completed', trashed: false, saveDir: '/home/me', fileName, size: 10, downloaded: 10,
    lastTryAt: null, finishedAt: null, media: null } as unknown as DownloadItem;
  itemStore.setState({ items: { a: item } });
  render(<CompleteWindow route={{ name: 'complete', id: 'a' }} />);
}
const button = (name: string) => screen.queryByRole('button', { name: new RegExp(`^${name}$`) });

beforeEach(() => vi.clearAllMocks());
afterEach(cleanup);

test.each([
  ['photo.JPG', ['Convert', 'Make smaller'], ['Extract here']],
  ['backup.ZIP', ['Extract here'], ['Convert', 'Make smaller']],
  ['setup.exe', [], ['Convert', 'Make smaller', 'Extract here']],
])('%s offers %j', (fileName, shown, hidden) => {
  open(fileName);
  for (const name of shown) expect(button(name)).not.toBeNull();
  for (const name of hidden) expect(button(name)).toBeNull();
});

test.each([
  ['Convert', 'convert'],
  ['Make smaller', 'shrink'],
])('"%s" opens the tools on its tab with the file and closes', async (name, tab) => {
  open('photo.JPG');
  await act(async () => fireEvent.click(button(name)!));
  expect(commands.openTools).toHaveBeenCalledWith({ tab, paths: ['/home/me/photo.JPG'] });
  expect(controls.close).toHaveBeenCalled();
});

test('"Extract here" sends extract_item and closes', async () => {
  open('backup.ZIP');
  await act(async () => fireEvent.click(button('Extract here')!));
  expect(commands.extractItem).toHaveBeenCalledWith('a');
  expect(controls.close).toHaveBeenCalled();
});
