import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { browserConnected, createStatusPollStore, nextStart, startStatusPoll, STATUS_POLL_MS, type StatusCommands } from './status_poll';

const flush = () => new Promise<void>((resolve) => queueMicrotask(resolve)).then(() => Promise.resolve());

function fakeCommands(over: Partial<Record<keyof StatusCommands, () => Promise<unknown>>> = {}) {
  return {
    freeSpace: vi.fn(over.freeSpace ?? (async () => 1024)),
    nextScheduleRuns: vi.fn(over.nextScheduleRuns ?? (async () => [['main', null], ['night', '2026-12-18 01:00']])),
    integrationStatus: vi.fn(over.integrationStatus ?? (async () => ({ extensionConnected: true, browsers: [{ registered: true }] }))),
  };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('status bar polling', () => {
  test('asks all three at once and every 60 s until stopped', async () => {
    const store = createStatusPollStore();
    const commands = fakeCommands();
    const stop = startStatusPoll(store, '/dl', commands);
    expect(commands.freeSpace).toHaveBeenCalledWith('/dl');
    await flush();
    expect(store.getState()).toEqual({ freeSpace: 1024, nextRuns: [['main', null], ['night', '2026-12-18 01:00']], connected: true });
    vi.advanceTimersByTime(STATUS_POLL_MS - 1);
    expect(commands.nextScheduleRuns).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1);
    expect(commands.integrationStatus).toHaveBeenCalledTimes(2);
    stop();
    vi.advanceTimersByTime(STATUS_POLL_MS * 3);
    expect(commands.freeSpace).toHaveBeenCalledTimes(2);
  });

  test('failures clear each value; no folder polls nothing', async () => {
    const store = createStatusPollStore();
    store.setState({ freeSpace: 5, nextRuns: [['main', '2026-01-01 10:00']], connected: true });
    const failing = fakeCommands({ freeSpace: async () => Promise.reject(new Error('x')),
      nextScheduleRuns: async () => Promise.reject(new Error('x')), integrationStatus: async () => Promise.reject(new Error('x')) });
    const stop = startStatusPoll(store, '/dl', failing);
    await flush();
    stop();
    expect(store.getState()).toEqual({ freeSpace: null, nextRuns: [], connected: false });

    store.setState({ freeSpace: 5, connected: true });
    const idle = fakeCommands();
    startStatusPoll(store, '', idle);
    vi.advanceTimersByTime(STATUS_POLL_MS * 2);
    expect(idle.freeSpace).not.toHaveBeenCalled();
    expect(store.getState()).toEqual({ freeSpace: null, nextRuns: [], connected: false });
  });
});

test.each([
  [{ extensionConnected: true, browsers: [] }, true],
  [{ extensionConnected: false, browsers: [{ registered: false }, { registered: true }] }, false],
  [{ extensionConnected: true, browsers: [{ registered: false }] }, true],
  [{ extensionConnected: false, browsers: [{ registered: false }] }, false],
  [null, false],
  ['nonsense', false],
])('browser connected for %j: %s', (status, connected) => expect(browserConnected(status)).toBe(connected));

test('next start: the first queue still listed with a start, its hours and minutes', () => {
  const queues = [{ id: 'main', name: 'Main queue' }, { id: 'night', name: 'Night' }];
  expect(nextStart([['gone', '2026-12-18 02:00'], ['main', null], ['night', '2026-12-19 01:30']], queues))
    .toEqual({ queue: 'Night', time: '01:30' });
  expect(nextStart([['main', null]], queues)).toBeNull();
});
