import { describe, expect, test } from 'vitest';
import { formatSize, formatSpeed, parseSize } from './size';

describe('formatSize', () => {
  test.each([
    { bytes: 0, expected: '0 B' },
    { bytes: 1023, expected: '1023 B' },
    { bytes: 1024, expected: '1.0 KB' },
    { bytes: 524288, expected: '512 KB' },
    { bytes: 102400, expected: '100 KB' },
    { bytes: 102399, expected: '100.0 KB' },
    { bytes: 1572864, expected: '1.5 MB' },
    { bytes: 120 * 1024 ** 3, expected: '120 GB' },
    { bytes: 2048 * 1024 ** 4, expected: '2048 TB' },
    { bytes: null, expected: '—' },
    { bytes: undefined, expected: '—' },
    { bytes: Number.NaN, expected: '—' },
    { bytes: Number.POSITIVE_INFINITY, expected: '—' },
  ])('$bytes → $expected', ({ bytes, expected }) => {
    expect(formatSize(bytes)).toBe(expected);
  });

  test('takes the number of decimals for values below 100', () => {
    expect(formatSize(1572864, 2)).toBe('1.50 MB');
    expect(formatSize(1024 * 200, 2)).toBe('200 KB');
  });
});

describe('formatSpeed', () => {
  test.each([
    { speed: 0, expected: '—' },
    { speed: null, expected: '—' },
    { speed: 512, expected: '512 B/s' },
    { speed: 1572864, expected: '1.5 MB/s' },
  ])('$speed → $expected', ({ speed, expected }) => {
    expect(formatSpeed(speed)).toBe(expected);
  });
});

describe('parseSize', () => {
  test.each([
    { text: '500k', expected: 512000 },
    { text: '2M', expected: 2097152 },
    { text: '1.5 MB/s', expected: 1572864 },
    { text: '1.5g', expected: 1610612736 },
    { text: '10 MiB', expected: 10485760 },
    { text: '100', expected: 100 },
    { text: '100b', expected: 100 },
    { text: ' 64 KB ', expected: 65536 },
    { text: '0.5k', expected: 512 },
    { text: '1.0001k', expected: 1024 },
    { text: '', expected: 0 },
    { text: 'fast', expected: 0 },
    { text: '-5k', expected: 0 },
    { text: '5t', expected: 0 },
    { text: '.5k', expected: 0 },
    { text: '5 k b', expected: 0 },
  ])('"$text" → $expected', ({ text, expected }) => {
    expect(parseSize(text)).toBe(expected);
  });
});

test('in Arabic a size and a speed are left-to-right isolates, and a shown size still reads back', async () => {
  const { setLanguage } = await import('../languages');
  setLanguage('ar');
  try {
    expect([formatSize(10 * 1024 * 1024), formatSpeed(1536), formatSize(null)]).toEqual(['\u206610.0 MB\u2069', '\u20661.5 KB/s\u2069', '—']);
    expect(parseSize(formatSpeed(1536 * 1024))).toBe(1572864);
  } finally {
    setLanguage('en');
  }
});
