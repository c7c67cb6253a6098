// The toolbar's view buttons: "Site grabber" in every view opens the grabber sheet without a
// project; the Hugging Face button stands only in compact view and opens the model window.
import { cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, expect, test } from 'vitest';
import { invoke } from '../../shell/bridge/client';
import type { Settings } from '../../shell/records/generated';
import { emptyItemData, type ListView } from '../../shell/stores/item_data';
import { itemStore } from '../../shell/stores/item_store';
import { uiStore } from '../../shell/stores/ui_store';
import { Toolbar } from './Toolbar';

const calls = (cmd: string) => window.__vanduMock!.log.filter((c) => c.cmd === cmd).map((c) => c.args);

beforeEach(async () => {
  await invoke('native_material');
  (window.__vanduMock!.log as unknown[]).length = 0;
  uiStore.setState({ sheet: null });
});
afterEach(cleanup);

test.each<[string, ListView, boolean]>([
  ['all downloads, the usual view', { kind: 'all' }, false],
  ['a grabber project, the usual view', { kind: 'grabber', id: 'p1' }, false],
  ['all downloads, compact view', { kind: 'all' }, true],
  ['the trash, compact view', { kind: 'trash' }, true],
])('%s', async (_name, listView, compactView) => {
  itemStore.setState({ ...emptyItemData(), ready: true, view: listView, settings: { appearance: { compactView } } as Settings });
  const view = render(<Toolbar />);
  const names = view.getAllByRole('button').map((b) => b.getAttribute('aria-label'));
  expect(names.slice(names.indexOf('Scheduler'), names.indexOf('Scheduler') + 2)).toEqual(['Scheduler', 'Site grabber']);
  expect(names.includes('Download a model from Hugging Face')).toBe(compactView);
  fireEvent.click(view.getByRole('button', { name: 'Site grabber' }));
  expect(uiStore.getState().sheet).toEqual({ kind: 'grabber' });
  if (compactView) {
    fireEvent.click(view.getByRole('button', { name: 'Download a model from Hugging Face' }));
    await expect.poll(() => calls('open_window')).toEqual([{ kind: 'model', id: null }]);
  }
});
