import { describe, expect, test } from 'vitest';
import { dragRows, moveByKey, pageRows, pressRow, toggleRow, type MoveKey, type Selection } from './selection';

const ids = ['a', 'b', 'c', 'd', 'e', 'f'];
const sel = (selection: string[], anchor: string | null = selection[selection.length - 1] ?? null): Selection => ({ selection, anchor });
const plain = { shift: false, ctrl: false, button: 0 };

describe('pointer', () => {
  test.each<[string, Selection, string, Partial<typeof plain>, Selection | null]>([
    ['a plain press selects the row alone', sel(['a', 'b']), 'd', {}, sel(['d'])],
    ['Shift ranges from the anchor, the anchor stays', sel(['b'], 'b'), 'e', { shift: true }, { selection: ['b', 'c', 'd', 'e'], anchor: 'b' }],
    ['Shift upward puts the pressed row last', sel(['e'], 'e'), 'c', { shift: true }, { selection: ['e', 'd', 'c'], anchor: 'e' }],
    ['Shift with Ctrl adds the range', sel(['a', 'f'], 'c'), 'd', { shift: true, ctrl: true }, { selection: ['a', 'f', 'c', 'd'], anchor: 'c' }],
    ['Shift without an anchor in the list selects alone', sel(['a'], 'zz'), 'c', { shift: true }, sel(['c'])],
    ['Ctrl toggles in and becomes the anchor', sel(['a'], 'a'), 'c', { ctrl: true }, { selection: ['a', 'c'], anchor: 'c' }],
    ['Ctrl toggles out', sel(['a', 'c'], 'a'), 'a', { ctrl: true }, { selection: ['c'], anchor: 'a' }],
    ['the right button on a selected row changes nothing', sel(['a', 'c']), 'c', { button: 2 }, null],
    ['the right button on another row selects it alone', sel(['a', 'c']), 'd', { button: 2 }, sel(['d'])],
  ])('%s', (_why, current, id, mods, expected) => {
    expect(pressRow(current, ids, id, { ...plain, ...mods })).toEqual(expected);
  });

  test('a checkbox toggles and moves the anchor', () => {
    expect(toggleRow(sel(['a'], 'a'), 'c')).toEqual({ selection: ['a', 'c'], anchor: 'c' });
    expect(toggleRow(sel(['a', 'c'], 'a'), 'c')).toEqual({ selection: ['a'], anchor: 'c' });
  });

  test('a drag selects the run, after the earlier selection with Ctrl', () => {
    expect(dragRows(['f'], ids, 'b', 'd', false)).toEqual(['b', 'c', 'd']);
    expect(dragRows(['f'], ids, 'd', 'b', true)).toEqual(['f', 'd', 'c', 'b']);
  });
});

describe('keys', () => {
  test.each<[string, Selection, MoveKey, boolean, string[], string | null]>([
    ['Down from none goes to the first row', sel([]), 'ArrowDown', false, ['a'], 'a'],
    ['Up from none stays on the first row', sel([]), 'ArrowUp', false, ['a'], 'a'],
    ['Up from the first row stays', sel(['a']), 'ArrowUp', false, ['a'], 'a'],
    ['Down moves from the last selected row', sel(['e', 'b']), 'ArrowDown', false, ['c'], 'c'],
    ['Down stops at the end', sel(['f']), 'ArrowDown', false, ['f'], 'f'],
    ['Home and End', sel(['c']), 'End', false, ['f'], 'f'],
    ['Home', sel(['c']), 'Home', false, ['a'], 'a'],
    ['Page Down moves a page', sel(['a']), 'PageDown', false, ['c'], 'c'],
    ['Page Up stops at the top', sel(['b']), 'PageUp', false, ['a'], 'a'],
    ['Shift+Down ranges from the anchor with the new row last', sel(['b'], 'b'), 'ArrowDown', true, ['b', 'c'], 'b'],
    ['Shift+Up past the anchor reverses', sel(['c', 'b'], 'c'), 'ArrowUp', true, ['c', 'b', 'a'], 'c'],
    ['Shift+End', sel(['d'], 'd'), 'End', true, ['d', 'e', 'f'], 'd'],
  ])('%s', (_why, current, key, shift, selection, anchor) => {
    const moved = moveByKey(current, ids, key, shift, 2)!;
    expect(moved.selection).toEqual(selection);
    expect(moved.anchor).toBe(anchor);
    expect(moved.focus).toBe(selection[selection.length - 1]);
  });

  test('an empty list has nothing to move', () => {
    expect(moveByKey(sel([]), [], 'ArrowDown', false, 1)).toBeNull();
  });

  test.each([[440, 44, 9], [450, 44, 9], [44, 44, 1], [10, 44, 1], [300, 30, 9]])('a page of %i px at %i px rows is %i rows', (h, row, page) => {
    expect(pageRows(h, row)).toBe(page);
  });
});
