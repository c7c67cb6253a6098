import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { ItemDetails } from '../../shell/records/generated';
import { startDetailsPolling } from './details_polling';

const details = (speed: number) => ({ speedHistory: [speed] }) as unknown as ItemDetails;

describe('details polling', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  // Starts polling with answers given in turn (a string fails); the times of the calls.
  function poll(answers: (number | string)[], hidden: () => boolean = () => false) {
    const calls: number[] = [];
    const taken: (number | undefined)[] = [];
    const start = Date.now();
    const stop = startDetailsPolling({
      id: 'a', interval: 500, hidden,
      fetch: () => {
        calls.push(Date.now() - start);
        const answer = answers.shift() ?? 0;
        return typeof answer === 'string' ? Promise.reject(answer) : Promise.resolve(details(answer));
      },
      take: (d) => taken.push(d?.speedHistory[0]),
    });
    return { calls, taken, stop };
  }

  test('asks at once, then 500 ms after each answer; a failure keeps the last value and polling goes on', async () => {
    const { calls, taken, stop } = poll([1, 'busy', 3]);
    await vi.advanceTimersByTimeAsync(1600);
    expect(calls).toEqual([0, 500, 1000, 1500]);
    expect(taken).toEqual([1, 3, 0]);
    stop();
  });

  test('a hidden page is asked every 2 s; visible again, the next wait is 500 ms', async () => {
    let hidden = true;
    const { calls, stop } = poll([], () => hidden);
    await vi.advanceTimersByTimeAsync(4100);
    expect(calls).toEqual([0, 2000, 4000]);
    // the wait already running when the page shows stays 2 s; the ones after it are 500 ms
    hidden = false;
    await vi.advanceTimersByTimeAsync(3000);
    expect(calls).toEqual([0, 2000, 4000, 6000, 6500, 7000]);
    stop();
  });

  test('stopping ends the calls and drops an answer still on its way', async () => {
    let release!: (d: ItemDetails) => void;
    const taken: unknown[] = [];
    let calls = 0;
    const stop = startDetailsPolling({
      id: 'a', interval: 500, hidden: () => false,
      fetch: () => {
        calls++;
        return new Promise<ItemDetails>((resolve) => (release = resolve));
      },
      take: (d) => taken.push(d),
    });
    stop();
    release(details(1));
    await vi.advanceTimersByTimeAsync(2000);
    expect([calls, taken.length]).toEqual([1, 0]);
  });
});
