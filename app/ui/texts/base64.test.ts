// @vitest-environment node
// Node's own btoa, as in the web view: jsdom's is a slow script that a loaded machine times out.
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
  expect(toBase64(bytes)).toBe(Buffer.from(bytes).toString('base64'));
});
