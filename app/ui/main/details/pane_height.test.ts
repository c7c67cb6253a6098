import { expect, test } from 'vitest';
import { draggedPaneHeight } from './pane_height';

test.each([
  ['dragging up grows it', 248, -52, 900, 300],
  ['dragging down shrinks it', 248, 48, 900, 200],
  ['never below 150', 248, 400, 900, 150],
  ['never above the window less 320', 248, -900, 900, 580],
  ['a short window still allows 180', 248, -900, 400, 180],
  ['a window shorter than both still allows 180', 160, -100, 200, 180],
])('%s', (_, start, moved, windowHeight, height) => {
  expect(draggedPaneHeight(start, moved, windowHeight)).toBe(height);
});
