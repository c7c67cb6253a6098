import { expect, test } from 'vitest';
import { toBase64 } from './base64';

test.each([
  { bytes: [], expected: '' },
  { bytes: [0x66], expected: 'Zg==' },
  { bytes: [0x66, 0x6f, 0x6f, 0x62, 0x61, 0x72], expected: 'Zm9vYmFy' },
  { bytes: [0xff, 0xfe, 0x00], expected: '//4A' },
])('$bytes → "$expected"', ({ bytes, expected }) => {
  expect(toBase64(new Uint8Array(bytes))).toBe(expected);
});

test('bytes across the chunk boundaries encode as one text', () => {
  const bytes = new Uint8Array(32768 * 3 + 7).map((_, i) => (i * 31) % 256);
  const decoded = Uint8Array.from(atob(toBase64(bytes)), (c) => c.charCodeAt(0));
  expect(decoded).toEqual(bytes);
});
