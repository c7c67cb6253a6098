import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { IntegrationStatus } from '../../shell/records/generated';
import { startIntegrationPoll } from './integration_poller';

const flush = () => new Promise<void>((resolve) => queueMicrotask(resolve)).then(() => Promise.resolve());
const status = (lastSeen: number | null) => ({ browsers: [], extensionConnected: lastSeen !== null, lastSeen }) as unknown as IntegrationStatus;

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('the integration status poller', () => {
  test('asks at once and every interval until stopped; a failure keeps the last status', async () => {
    const answers: Array<() => Promise<unknown>> = [
      async () => status(null), async () => Promise.reject(new Error('bridge gone')), async () => status(5),
    ];
    const ask = vi.fn(() => (answers.shift() ?? (async () => status(9)))());
    const seen: Array<number | null> = [];
    const stop = startIntegrationPoll((s) => seen.push(s.lastSeen), 2000, ask);
    await flush();
    expect(seen).toEqual([null]);
    vi.advanceTimersByTime(1999);
    expect(ask).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1);
    await flush();
    expect(seen).toEqual([null]);
    vi.advanceTimersByTime(2000);
    await flush();
    expect(seen).toEqual([null, 5]);
    stop();
    vi.advanceTimersByTime(10_000);
    expect(ask).toHaveBeenCalledTimes(3);
  });

  test('an answer that comes after the stop, or is not a status, is dropped', async () => {
    let answer: (v: unknown) => void = () => {};
    const onStatus = vi.fn();
    const stop = startIntegrationPoll(onStatus, 2000, () => new Promise((resolve) => { answer = resolve; }));
    stop();
    answer(status(1));
    await flush();
    const again = startIntegrationPoll(onStatus, 2000, async () => ({ browsers: 'none' }));
    await flush();
    again();
    expect(onStatus).not.toHaveBeenCalled();
  });
});
