import { expect, test } from 'vitest';
import { mergePatch } from './merge_patch';

test.each([
  ['objects merge key by key', { a: { b: 1, c: 2 }, d: 3 }, { a: { c: 5 } }, { a: { b: 1, c: 5 }, d: 3 }],
  ['a missing key is added', { a: 1 }, { b: { c: 2 } }, { a: 1, b: { c: 2 } }],
  ['lists replace', { a: [1, 2, 3] }, { a: [4] }, { a: [4] }],
  ['null replaces', { a: { b: 1 } }, { a: null }, { a: null }],
  ['an object replaces a scalar', { a: 1 }, { a: { b: 2 } }, { a: { b: 2 } }],
  ['an empty patch keeps everything', { a: { b: 1 } }, {}, { a: { b: 1 } }],
])('%s', (_name, target, patch, merged) => {
  const before = structuredClone(target);
  expect(mergePatch(target, patch)).toEqual(merged);
  expect(target).toEqual(before);
});
