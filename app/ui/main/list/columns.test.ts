import { expect, test } from 'vitest';
import { columnOf, columnTemplate, draggedWidth, fitColumns, minimumRowWidth, toggledColumns, visibleColumns } from './columns';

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

// The default columns want 100 + 160 + 84 + 150 + 210 + 92 + 84 + 132 = 1012 px.
test.each([
  ['room enough: wanted widths', 1100, defaults, { added: 132, status: 150, eta: 84 }],
  ['unknown width: wanted widths', 0, defaults, { added: 132 }],
  ['a little short: Size gives way first', 1008, defaults, { size: 80, eta: 84, added: 132 }],
  ['shorter: Size and Progress to their snug widths; the dates, speeds and states keep theirs', 960, defaults,
    { size: 76, progress: 166, eta: 84, added: 132, speed: 92, status: 150 }],
  ['shorter still: every column snug, then Size below it first', 880, defaults,
    { size: 64, progress: 156, eta: 80, added: 116, speed: 84, status: 120 }],
  ['every column at its least, then Time left leaves first',
    700, ['name', 'size', 'status', 'progress', 'speed', 'added'], { size: 64, status: 96, progress: 120, speed: 70, added: 80 }],
  ['the narrowest: only Name and Progress stay', 300, ['name', 'progress'], { progress: 120 }],
])('fitting the columns: %s', (_why, available, columns, someWidths) => {
  const fitted = fitColumns(visibleColumns(null), {}, available);
  expect(fitted.columns).toEqual(columns);
  expect(fitted.widths).toMatchObject(someWidths);
  if (available > 0) expect(minimumRowWidth(fitted.columns, fitted.widths)).toBeLessThanOrEqual(Math.max(available, 100 + 160 + 120));
});

test('a dragged width yields like a default one, and name keeps its dragged width', () => {
  const fitted = fitColumns(['name', 'size', 'added'], { name: 300, added: 400 }, 700);
  expect(fitted.widths).toEqual({ name: 300, size: 76, added: 224 });
});
