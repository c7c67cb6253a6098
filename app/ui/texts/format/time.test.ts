import { afterEach, describe, expect, test } from 'vitest';
import { setLanguage } from '../languages';
import { isolate } from './bidi';
import { formatDate, formatDuration, formatEta, sectionText } from './time';

afterEach(() => {
  setLanguage('en');
});

describe('formatEta', () => {
  test.each([
    { secs: 45, expected: '45s' },
    { secs: 59.6, expected: '1m 00s' },
    { secs: 725, expected: '12m 05s' },
    { secs: 3600, expected: '1h 00m' },
    { secs: 11220, expected: '3h 07m' },
    { secs: 86400, expected: '1d 0h' },
    { secs: 190800, expected: '2d 5h' },
    { secs: -3, expected: '0s' },
    { secs: null, expected: '—' },
    { secs: Number.POSITIVE_INFINITY, expected: '—' },
  ])('$secs → $expected', ({ secs, expected }) => {
    expect(formatEta(secs)).toBe(expected);
  });
});

describe('formatDuration', () => {
  test.each([
    { secs: 3723, expected: '1:02:03' },
    { secs: 123, expected: '2:03' },
    { secs: 42, expected: '0:42' },
    { secs: 599.5, expected: '10:00' },
    { secs: 36000, expected: '10:00:00' },
    { secs: null, expected: '' },
  ])('$secs → $expected', ({ secs, expected }) => {
    expect(formatDuration(secs)).toBe(expected);
  });
});

// Local times, so the rows hold in any time zone.
const at = (y: number, mo: number, d: number, h = 0, mi = 0) => new Date(y, mo - 1, d, h, mi).getTime();
const now = at(2026, 12, 17, 15, 30);

describe('formatDate', () => {
  test.each([
    { ms: at(2026, 12, 17, 9, 5), locale: 'de', expected: 'Today 09:05' },
    { ms: at(2026, 12, 17, 0, 0), locale: 'de', expected: 'Today 00:00' },
    { ms: at(2026, 12, 16, 23, 59), locale: 'de', expected: 'Yesterday 23:59' },
    { ms: at(2026, 12, 16, 0, 1), locale: 'de', expected: 'Yesterday 00:01' },
    { ms: at(2026, 12, 15, 23, 59), locale: 'en', expected: 'Dec 15' },
    { ms: at(2026, 1, 2, 8, 0), locale: 'de', expected: '2. Jan.' },
    { ms: at(2025, 12, 17, 9, 5), locale: 'en', expected: 'Dec 17, 2025' },
    { ms: at(2025, 12, 17, 9, 5), locale: 'ar-u-nu-latn', expected: '17 ديسمبر 2025' },
    { ms: 0, locale: 'en', expected: '—' },
    { ms: null, locale: 'en', expected: '—' },
  ])('$ms in $locale → $expected', ({ ms, locale, expected }) => {
    expect(formatDate(ms, now, locale)).toBe(expected);
  });

  test('takes the current language locale by default, with Latin digits in Arabic', () => {
    setLanguage('ar');
    expect(formatDate(at(2025, 3, 4), now)).toBe('4 مارس 2025');
  });

  test('just after midnight, the evening before is yesterday', () => {
    expect(formatDate(at(2026, 12, 16, 23, 50), at(2026, 12, 17, 0, 5), 'de')).toBe('Yesterday 23:50');
  });
});

test('a section is two durations with an en dash; isolate keeps it left to right', () => {
  expect(sectionText(65, 3723)).toBe('1:05–1:02:03');
  expect(isolate('1:05–2:30')).toBe('\u20661:05–2:30\u2069');
});
