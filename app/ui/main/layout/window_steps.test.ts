import { afterEach, beforeEach, expect, test } from 'vitest';
import { invoke } from '../../shell/bridge/client';
import { setClock } from '../../shell/clock';
import { itemStore } from '../../shell/stores/item_store';
import { mainLayout } from './main_layout';
import { osOf, removeDeletedOnFocus } from './window_steps';

let time = 0;
beforeEach(async () => {
  await invoke('native_material');
  setClock({ now: () => time, after: () => () => {} });
});
afterEach(() => setClock(null));

const sent = () => window.__vanduMock!.calls('remove_deleted_files');
// A focus, and the call it may send reaching the mock.
const focus = async () => {
  window.dispatchEvent(new Event('focus'));
  await new Promise((resolve) => setTimeout(resolve, 0));
};

test('focusing twice within 10 s sends remove_deleted_files once, and again after 10 s; never when the setting is off', async () => {
  const off = removeDeletedOnFocus();
  const before = sent();
  itemStore.setState({ settings: { general: { removeDeletedFiles: false } } as never });
  await focus();
  expect(sent()).toBe(before);
  itemStore.setState({ settings: { general: { removeDeletedFiles: true } } as never });
  time = 1000;
  await focus();
  time = 10_999;
  await focus();
  expect(sent()).toBe(before + 1);
  time = 11_000;
  await focus();
  expect(sent()).toBe(before + 2);
  off();
  time = 50_000;
  await focus();
  expect(sent()).toBe(before + 2);
});

test.each([
  ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15', 'linux'],
  ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Edg/120.0', 'windows'],
  ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15', 'mac'],
  ['', 'linux'],
])('the user agent %s is %s', (agent, os) => {
  expect(osOf(agent)).toBe(os);
});

test.each([
  ['open, downloads', { compactView: false, pane: 'downloads', bottomOpen: true, bottomHeight: 260 }, { sidebar: true, connectionBanner: true, detailsHeight: 260 }],
  ['closed pane', { compactView: false, pane: 'downloads', bottomOpen: false, bottomHeight: 260 }, { sidebar: true, connectionBanner: true, detailsHeight: 0 }],
  ['compact view', { compactView: true, pane: 'downloads', bottomOpen: true, bottomHeight: 260 }, { sidebar: false, connectionBanner: false, detailsHeight: 0 }],
  ['the relay pane', { compactView: false, pane: 'relay', bottomOpen: true, bottomHeight: 260 }, { sidebar: true, connectionBanner: true, detailsHeight: 0 }],
] as const)('the layout with %s', (_name, input, layout) => {
  expect(mainLayout(input)).toEqual(layout);
});
