import { expect, test } from 'vitest';
import { limitText, presetLabel, readLimit, SPEED_PRESETS } from './speed_limit';

test.each([
  ['1.5M', 1572864, '1.5 MB/s'],
  ['1M', 1048576, '1.0 MB/s'],
  ['500k', 512000, '500 KB/s'],
  ['', 0, ''],
  ['  ', 0, ''],
  ['fast', 0, ''],
])('%j is %i, shown back as %j', (typed, value, shown) => {
  expect(readLimit(typed)).toBe(value);
  expect(limitText(value)).toBe(shown);
});

test('the presets read without decimals', () => {
  expect(SPEED_PRESETS.map(presetLabel)).toEqual(['256 KB/s', '1 MB/s', '5 MB/s', '10 MB/s']);
});
