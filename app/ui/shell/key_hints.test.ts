import { expect, test } from 'vitest';
import { keyHint, systemLabel } from './key_hints';

test.each([
  ['Ctrl+N', '⌘N'],
  ['Ctrl+Shift+M', '⇧⌘M'],
  ['Shift+Alt+Ctrl+X', '⌥⇧⌘X'],
  ['Del', '⌘⌫'],
  ['Delete', '⌘⌫'],
  ['Shift+Delete', '⇧⌘⌫'],
  ['F2', '⌘I'],
  ['Enter', 'Return'],
  ['Space', 'Space'],
])('on macOS %s reads %s', (hint, mac) => {
  expect(keyHint(hint, true)).toBe(mac);
  expect(keyHint(hint, false)).toBe(hint);
});

test.each([
  ['Show in folder', 'Show in Finder'],
  ['Open folder', 'Open in Finder'],
  ['Properties…', 'Get Info'],
  ['Properties', 'Info'],
  ['Open', 'Open'],
])('on macOS the label %s reads %s', (label, mac) => {
  expect(systemLabel(label, true)).toBe(mac);
  expect(systemLabel(label, false)).toBe(label);
});
