import { expect, test } from 'vitest';
import { CATEGORY_ICONS } from '../../texts/items/categories';
import { FILE_TYPES } from '../../texts/items/file_icon';
import { STATUS_TABLE } from '../../texts/items/status';
import { iconPath } from './Icon';
import { ICON_PATHS, UNKNOWN_ICON } from './paths';

const named = [
  ...Object.values(STATUS_TABLE).map((row) => row.icon),
  ...[...FILE_TYPES.values()].map((type) => type.icon),
  'file', 'magnet',
  ...CATEGORY_ICONS,
  // Toolbar, menus, the window chrome.
  'plus', 'play', 'pause', 'stop', 'trash', 'broom', 'queue-start', 'queue-stop', 'clock', 'list', 'gauge', 'bolt', 'window',
  'power', 'settings', 'open', 'folder', 'folder-move', 'link', 'copy', 'edit', 'info', 'queue', 'redo', 'restore',
  'arrow-down', 'arrow-up', 'download', 'filter', 'globe', 'user', 'calendar', 'sparkles', 'search', 'more', 'x', 'check',
  'chevron-right', 'open-file', 'pin', 'minimize', 'maximize', 'restore-window', 'close', 'status-completed', 'custom-folder',
  // The scheduler's finish actions and rows, the post-queue countdown.
  'minus', 'sound', 'sleep', 'moon', 'lock', 'external', 'status-scheduled', 'grip',
  // The settings sheet's sections and controls.
  'sun', 'monitor', 'proxy', 'speed-limiter', 'all', 'browser', 'scheduler', 'options', 'chevron-updown', 'bell', 'shield',
  // The what's-new sheet.
  'star', 'puzzle',
  // The sidebar's launchers and grabber projects.
  'model', 'grabber', 'grabber-project',
];

test.each([...new Set(named)])('the set draws %s', (name) => {
  expect(Object.prototype.hasOwnProperty.call(ICON_PATHS, name)).toBe(true);
  expect(iconPath(name)).not.toBe(UNKNOWN_ICON);
});

test.each(['no-such-icon', 'constructor', '__proto__', ''])('an unknown name (%s) draws the neutral glyph', (name) => {
  expect(iconPath(name)).toBe(UNKNOWN_ICON);
});
