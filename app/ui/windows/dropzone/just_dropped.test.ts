import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { createJustDropped } from './just_dropped';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

it('the check lasts 900 ms from the first drop; a drop meanwhile does not extend it', () => {
  const seen: boolean[] = [];
  const check = createJustDropped((on) => seen.push(on));
  check.dropped();
  vi.advanceTimersByTime(500);
  check.dropped();
  vi.advanceTimersByTime(399);
  expect(seen).toEqual([true]);
  vi.advanceTimersByTime(1);
  expect(seen).toEqual([true, false]);
  check.dropped();
  expect(seen).toEqual([true, false, true]);
  check.stop();
});
