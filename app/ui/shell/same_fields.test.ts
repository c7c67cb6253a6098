import { expect, test } from 'vitest';
import { sameFields } from './same_fields';

test.each([
  ['the same fields and values', { a: 1, b: 'x' }, { b: 'x', a: 1 }, true],
  ['one value differs', { a: 1, b: 'x' }, { a: 1, b: 'y' }, false],
  ['a field more on the right', { a: 1 }, { a: 1, b: undefined }, false],
  ['a field more on the left', { a: 1, b: undefined }, { a: 1 }, false],
  ['NaN is NaN', { a: Number.NaN }, { a: Number.NaN }, true],
  ['a nested record by identity', { a: { x: 1 } }, { a: { x: 1 } }, false],
  ['null and a record', null, {}, false],
  ['both missing', undefined, undefined, true],
])('%s', (_name, a, b, same) => {
  expect(sameFields(a, b)).toBe(same);
});
