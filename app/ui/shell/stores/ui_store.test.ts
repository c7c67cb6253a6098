import { beforeEach, describe, expect, test } from 'vitest';
import { createUiStore, readPersisted, uiStorageKey } from './ui_store';

const defaults = { bottomOpen: true, bottomTab: 'connections', bottomHeight: 248, widths: {} };

describe('the persisted pane state and widths', () => {
  beforeEach(() => window.localStorage.clear());

  test('survive a new store (a reload), widths rounded', () => {
    const ui = createUiStore();
    ui.getState().setBottom({ bottomOpen: false, bottomTab: 'speed', bottomHeight: 310 });
    ui.getState().setWidth('name', 301.6);
    const again = createUiStore().getState();
    expect([again.bottomOpen, again.bottomTab, again.bottomHeight, again.widths]).toEqual([false, 'speed', 310, { name: 302 }]);
  });

  test.each([
    ['nothing stored', null, defaults],
    ['not JSON', '{"bottomOpen": tru', defaults],
    ['not an object', '[1,2]', defaults],
    ['a number', '7', defaults],
    ['one field of the wrong type, the rest kept', '{"bottomOpen":"no","bottomTab":"info","bottomHeight":200}',
      { ...defaults, bottomTab: 'info', bottomHeight: 200 }],
    ['an unknown tab and a height that is not finite', '{"bottomTab":"zzz","bottomHeight":null,"widths":{"size":90,"bad":"x"}}',
      { ...defaults, widths: { size: 90 } }],
    ['widths as a list', '{"widths":[1,2]}', defaults],
  ])('%s gives the defaults field by field', (_name, text, want) => {
    expect(readPersisted(text)).toEqual(want);
  });

  test('a store over an unreadable value starts from the defaults and writes a good one', () => {
    window.localStorage.setItem(uiStorageKey, '}{');
    const ui = createUiStore();
    expect(ui.getState().bottomHeight).toBe(248);
    ui.getState().setBottom({ bottomHeight: 200 });
    expect(JSON.parse(window.localStorage.getItem(uiStorageKey)!)).toEqual({ ...defaults, bottomHeight: 200 });
  });
});

test('opening a sheet or a dialog closes an open menu; closing one leaves the menu', () => {
  const ui = createUiStore();
  const menu = () => ui.getState().openMenu([{ type: 'separator' }], { x: 1, y: 2 });
  menu();
  ui.getState().openSheet({ kind: 'settings' });
  expect(ui.getState().menu).toBeNull();
  menu();
  ui.getState().openDialog({ kind: 'batch' });
  expect(ui.getState().menu).toBeNull();
  menu();
  ui.getState().openDialog(null);
  expect(ui.getState().menu).not.toBeNull();
});
