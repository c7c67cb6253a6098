import { expect, test } from 'vitest';
import { expandPattern } from './batch_commands';

test.each([
  ['h/p[1-3].bin', ['h/p1.bin', 'h/p2.bin', 'h/p3.bin']],
  ['h/[08-10]', ['h/08', 'h/09', 'h/10']],
  ['h/[c-a]', ['h/c', 'h/b', 'h/a']],
  ['h/[1-2][x-y]', ['h/1x', 'h/1y', 'h/2x', 'h/2y']],
  ['h/[note]/[1-2]', ['h/[note]/1', 'h/[note]/2']],
  ['h/plain', ['h/plain']],
])('%s', (pattern, urls) => expect(expandPattern(pattern)).toEqual(urls));

test('more than 10000 addresses are refused', () => {
  expect(() => expandPattern('h/[1-10001]')).toThrow('pattern expands to 10001 URLs (limit 10000)');
  expect(() => expandPattern('h/[1-200][1-51]')).toThrow('pattern expands to 10200 URLs (limit 10000)');
});
