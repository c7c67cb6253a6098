import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { freeSpaceCheck, lacksSpace, type FreeSpace } from './free_space';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function setup(answer: (path: string) => Promise<unknown> = () => Promise.resolve(1000)) {
  const ask = vi.fn(answer);
  const seen: FreeSpace[] = [];
  const check = freeSpaceCheck(ask, (free) => seen.push(free));
  return { ask, seen, check };
}

describe('the free-space check', () => {
  test('typing a folder key by key asks once, 250 ms after the last key', async () => {
    const { ask, seen, check } = setup();
    for (const folder of ['/', '/h', '/ho', '/home']) {
      check.change(folder);
      await vi.advanceTimersByTimeAsync(249);
    }
    expect(ask).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(ask.mock.calls).toEqual([['/home']]);
    expect(seen).toEqual([1000]);
  });

  test('clearing the folder drops the pending check, asks nothing and keeps the last answer', async () => {
    const { ask, seen, check } = setup();
    check.change('/home');
    await vi.advanceTimersByTimeAsync(250);
    check.change('/home/u');
    check.change('');
    await vi.advanceTimersByTimeAsync(1000);
    expect(ask).toHaveBeenCalledTimes(1);
    expect(seen).toEqual([1000]);
  });

  test.each([
    ['null', () => Promise.resolve(null)],
    ['a failure', () => Promise.reject('no such folder')],
  ])('%s makes the free space unknown', async (_name, answer) => {
    const { seen, check } = setup(answer);
    check.change('/x');
    await vi.advanceTimersByTimeAsync(250);
    expect(seen).toEqual([null]);
  });

  test('an answer for a folder since left, or after closing, is dropped', async () => {
    const answers: Array<(free: number) => void> = [];
    const { seen, check } = setup(() => new Promise((resolve) => answers.push(resolve)));
    check.change('/a');
    await vi.advanceTimersByTimeAsync(250);
    check.change('/b');
    await vi.advanceTimersByTimeAsync(250);
    answers[1]!(2);
    answers[0]!(1);
    await vi.advanceTimersByTimeAsync(0);
    expect(seen).toEqual([2]);
    check.change('/c');
    check.dispose();
    await vi.advanceTimersByTimeAsync(1000);
    expect(answers).toHaveLength(2);
  });
});

describe('lacksSpace', () => {
  const mb10 = 10 * 1024 * 1024;
  test.each([
    ['exactly enough fits', mb10, mb10, false],
    ['one byte less blocks', mb10, mb10 - 1, true],
    ['an unknown size never blocks', null, 0, false],
    ['an unknown free space never blocks', mb10, null, false],
  ])('%s', (_name, needed, free, blocked) => {
    expect(lacksSpace(needed, free)).toBe(blocked);
  });
});
