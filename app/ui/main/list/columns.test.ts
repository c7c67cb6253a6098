import { expect, test } from 'vitest';
import { columnOf, columnTemplate, draggedWidth, minimumRowWidth, toggledColumns, visibleColumns } from './columns';

const defaults = ['name', 'size', 'status', 'progress', 'speed', 'eta', 'added'];

test.each([
  ['missing setting', null, defaults],
  ['empty list', { appearance: { visibleColumns: [] } }, defaults],
  ['table order whatever the stored order, name always', { appearance: { visibleColumns: ['category', 'size'] } }, ['name', 'size', 'category']],
  ['unknown keys skipped', { appearance: { visibleColumns: ['eta', 'bogus'] } }, ['name', 'eta']],
])('visible columns: %s', (_why, settings, shown) => {
  expect(visibleColumns(settings)).toEqual(shown);
});

test('hiding every column but name through the menu leaves name', () => {
  let shown = visibleColumns(null);
  for (const key of defaults.slice(1)) shown = toggledColumns(shown, key as never);
  expect(shown).toEqual(['name']);
  expect(visibleColumns({ appearance: { visibleColumns: shown } })).toEqual(['name']);
  expect(toggledColumns(shown, 'name')).toEqual(['name']);
  expect(toggledColumns(['name', 'eta'], 'size')).toEqual(['name', 'size', 'eta']);
});

test('the template: dragged widths never below the minimum, name flexible', () => {
  expect(columnTemplate(['name', 'size', 'eta'], { name: 300, size: 20 })).toBe('36px minmax(300px, 1fr) 64px 84px 40px');
  expect(columnTemplate(['name'], {})).toBe('36px minmax(160px, 1fr) 40px');
  expect(minimumRowWidth(['name', 'size'], {})).toBe(100 + 160 + 84);
});

test.each([
  [false, 40, 124], [true, 10, 74], [true, 40, 64], [false, -100, 64], [true, -30, 114],
])('resizing right to left %s by %i px from 84 gives %i', (rtl, travel, width) => {
  expect(draggedWidth(columnOf('size'), 84, travel, rtl)).toBe(width);
});
