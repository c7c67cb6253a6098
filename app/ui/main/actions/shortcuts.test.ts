import { beforeEach, expect, test, vi } from 'vitest';
import type { DownloadItem } from '../../shell/records/generated';
import { createItemStore } from '../../shell/stores/item_store';
import { createUiStore, type UiData } from '../../shell/stores/ui_store';
import type { ItemActions } from './item_actions';
import { runShortcut } from './shortcuts';

let items: ReturnType<typeof createItemStore>;
let ui: ReturnType<typeof createUiStore>;
let actions: Record<string, ReturnType<typeof vi.fn>>;

beforeEach(() => {
  items = createItemStore();
  ui = createUiStore();
  const list = ['a', 'b', 'c'].map((id, n) => ({ id, status: 'paused', trashed: false, fileName: id, url: '', description: '', addedAt: n }) as DownloadItem);
  items.setState({ items: Object.fromEntries(list.map((i) => [i.id, i])), selection: ['b'] });
  actions = Object.fromEntries(['toggleMini', 'openAddUrl', 'toggleLimiter', 'requestDelete'].map((name) => [name, vi.fn(async () => {})]));
});

function press(key: string, mods: Partial<KeyboardEventInit> = {}, target?: EventTarget) {
  const event = new KeyboardEvent('keydown', { key, cancelable: true, ...mods });
  if (target) Object.defineProperty(event, 'target', { value: target });
  const handled = runShortcut(event, { items, ui, actions: actions as unknown as ItemActions, mac: false });
  return { handled, prevented: event.defaultPrevented };
}

test.each<[string, string, Partial<KeyboardEventInit>, string, unknown[]]>([
  ['Ctrl+Shift+M', 'M', { ctrlKey: true, shiftKey: true }, 'toggleMini', []],
  ['Ctrl+N', 'n', { ctrlKey: true }, 'openAddUrl', []],
  ['Command+N', 'n', { metaKey: true }, 'openAddUrl', []],
  ['Ctrl+L', 'l', { ctrlKey: true }, 'toggleLimiter', []],
  ['Delete', 'Delete', {}, 'requestDelete', [['b'], false]],
  ['Shift+Delete deletes with files', 'Delete', { shiftKey: true }, 'requestDelete', [['b'], true]],
])('%s runs its action and stops the default', (_name, key, mods, action, args) => {
  expect(press(key, mods)).toEqual({ handled: true, prevented: true });
  expect(actions[action]).toHaveBeenCalledWith(...args);
});

test('Ctrl+K and Ctrl+F ask for the search box, Ctrl+, for the settings, F2 for the properties of the last selected', () => {
  press('k', { ctrlKey: true });
  press('f', { ctrlKey: true });
  expect(ui.getState().searchFocus).toBe(2);
  press(',', { ctrlKey: true });
  expect(ui.getState().sheet).toEqual({ kind: 'settings' });
  ui.setState({ sheet: null });
  items.setState({ selection: ['a', 'c'] });
  press('F2');
  expect(ui.getState().dialog).toEqual({ kind: 'properties', id: 'c' });
});

test('Ctrl+A selects every shown id', () => {
  press('a', { ctrlKey: true });
  expect(items.getState().selection.sort()).toEqual(['a', 'b', 'c']);
});

test.each<[string, Partial<UiData>]>([
  ['a dialog', { dialog: { kind: 'batch' } }],
  ['a sheet', { sheet: { kind: 'settings' } }],
  ['a menu', { menu: { entries: [], at: { x: 0, y: 0 } } }],
])('nothing runs while %s is open', (_why, open) => {
  ui.setState(open);
  for (const [key, mods] of [['n', { ctrlKey: true }], ['Delete', {}], ['F2', {}], ['k', { ctrlKey: true }]] as const) {
    expect(press(key, mods)).toEqual({ handled: false, prevented: false });
  }
  expect(Object.values(actions).every((a) => a.mock.calls.length === 0)).toBe(true);
});

test('Delete and Ctrl+A typed into a text box stay there; Ctrl+N still opens Add URL', () => {
  const input = document.createElement('input');
  expect(press('Delete', {}, input).handled).toBe(false);
  expect(press('a', { ctrlKey: true }, input).handled).toBe(false);
  expect(press('n', { ctrlKey: true }, input).handled).toBe(true);
  expect(actions.requestDelete).not.toHaveBeenCalled();
});
