import { describe, expect, test } from 'vitest';
import { formatPercent, percentOf } from './percent';

describe('formatPercent', () => {
  test.each([
    { pct: 99.96, expected: '100.0%' },
    { pct: 100, expected: '100%' },
    { pct: 130, expected: '100%' },
    { pct: 42.5, expected: '42.5%' },
    { pct: 0, expected: '0.0%' },
    { pct: null, expected: '—' },
  ])('$pct → $expected', ({ pct, expected }) => {
    expect(formatPercent(pct)).toBe(expected);
  });
});

describe('percentOf', () => {
  test.each([
    { done: 50, total: 200, expected: 25 },
    { done: 300, total: 200, expected: 100 },
    { done: 50, total: 0, expected: null },
    { done: 50, total: null, expected: null },
  ])('$done of $total → $expected', ({ done, total, expected }) => {
    expect(percentOf(done, total)).toBe(expected);
  });
});
