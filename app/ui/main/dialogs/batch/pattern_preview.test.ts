import { expect, test } from 'vitest';
import { patternPreview, SAMPLE_PATTERN } from './pattern_preview';

test.each([
  ['https://h.example/p[7-12].jpg', { first: 'https://h.example/p7.jpg', last: 'https://h.example/p12.jpg', count: 6 }],
  ['https://h.example/p[010-8].jpg', { first: 'https://h.example/p008.jpg', last: 'https://h.example/p010.jpg', count: 3 }],
  ['https://h.example/[z-x].txt', { first: 'https://h.example/x.txt', last: 'https://h.example/z.txt', count: 3 }],
  ['https://h.example/[A-c].txt', { first: 'https://h.example/A.txt', last: 'https://h.example/c.txt', count: 35 }],
  // Only the first range; the second stays as typed.
  ['https://h.example/[1-2]/[a-c].txt', { first: 'https://h.example/1/[a-c].txt', last: 'https://h.example/2/[a-c].txt', count: 2 }],
  // Brackets that hold no range are passed over.
  ['https://h.example/[x]/[3-4]', { first: 'https://h.example/[x]/3', last: 'https://h.example/[x]/4', count: 2 }],
  ['https://h.example/[5-5]', { first: 'https://h.example/5', last: 'https://h.example/5', count: 1 }],
  // Beyond the precision of a double.
  ['h/[99999999999999999990-99999999999999999999]', { first: 'h/99999999999999999990', last: 'h/99999999999999999999', count: 10 }],
  ['https://h.example/file.zip', null],
  ['https://h.example/[1-]', null],
  ['https://h.example/[-1-3]', null],
  ['https://h.example/[ab-c]', null],
])('%s', (pattern, preview) => expect(patternPreview(pattern)).toEqual(preview));

test('the sample pattern previews 120 photos', () => {
  expect(patternPreview(SAMPLE_PATTERN)).toMatchObject({ count: 120 });
  expect(SAMPLE_PATTERN.split('/').pop()).toBe('photo-[001-120].jpg');
});
