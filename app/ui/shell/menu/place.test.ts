import { expect, test } from 'vitest';
import { placeMenu, stepItem } from './place';
import { placeTip } from '../tooltip/TooltipLayer';

const view = { width: 800, height: 600 };
const size = { width: 200, height: 300 };

test.each([
  ['fits where asked', { x: 100, y: 100 }, undefined, { x: 100, y: 100, flipped: false }],
  ['crosses the right edge: moves left to 8 px inside', { x: 700, y: 100 }, undefined, { x: 592, y: 100, flipped: false }],
  ['crosses the bottom edge: moves up', { x: 100, y: 500 }, undefined, { x: 100, y: 292, flipped: false }],
  ['a submenu crossing the right edge flips to its parent\'s left', { x: 700, y: 100 }, 500, { x: 300, y: 100, flipped: true }],
  ['never closer than 8 px to the left or top', { x: -50, y: -20 }, undefined, { x: 8, y: 8, flipped: false }],
  ['a flip that would leave the window stops 8 px inside', { x: 700, y: 100 }, 100, { x: 8, y: 100, flipped: true }],
])('a menu that %s', (_name, want, flipTo, placed) => {
  expect(placeMenu(want, size, view, flipTo)).toEqual(placed);
});

test.each([
  ['down from nothing: the first enabled', [false, true, true], -1, 1, 1],
  ['up from nothing: the last enabled', [true, true, false], -1, -1, 1],
  ['down skips disabled', [true, false, true], 0, 1, 2],
  ['down wraps', [true, false, true], 2, 1, 0],
  ['up wraps', [true, false, true], 0, -1, 2],
  ['none enabled', [false, false], 0, 1, -1],
  ['the only enabled stays', [false, true], 1, 1, 1],
] as const)('stepping %s', (_name, enabled, from, step, to) => {
  expect(stepItem(enabled, from, step)).toBe(to);
});

test.each([
  ['above the centre', { left: 100, top: 200, width: 40, height: 20 }, { x: 70, y: 164, below: false }],
  ['below an element within 48 px of the top', { left: 100, top: 40, width: 40, height: 20 }, { x: 70, y: 66, below: true }],
  ['shifted to stay 8 px inside the right edge', { left: 780, top: 200, width: 20, height: 20 }, { x: 692, y: 164, below: false }],
  ['shifted to stay 8 px inside the left edge', { left: 0, top: 200, width: 10, height: 20 }, { x: 8, y: 164, below: false }],
])('a tooltip sits %s', (_name, anchor, at) => {
  expect(placeTip(anchor, { width: 100, height: 30 }, view)).toEqual(at);
});
