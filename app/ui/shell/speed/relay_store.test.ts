import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { FakeRelayBackend } from './fixtures/fake_relay_backend';
import { chunk, download, idleSnapshot, runningSnapshot } from './fixtures/relay_fixtures';
import { RELAY_CHECKING, RELAY_NOT_BUILT, unavailableSnapshot } from './relay_snapshot';
import { createRelay } from './relay_store';

beforeEach(() => {
  vi.useFakeTimers({ now: 1_000_000 });
});
afterEach(() => {
  vi.useRealTimers();
});

describe('refreshRelay', () => {
  test('starts as checking', () => {
    expect(createRelay(new FakeRelayBackend()).store.getState()).toMatchObject({
      snap: unavailableSnapshot(RELAY_CHECKING), receivedAt: 0, busy: null, lastError: null,
    });
  });

  test('a failed relay_snapshot gives the unavailable default, received now', async () => {
    const relay = createRelay(new FakeRelayBackend());
    await relay.refreshRelay();
    expect(relay.store.getState().snap).toEqual(unavailableSnapshot(RELAY_NOT_BUILT));
    expect(relay.store.getState().receivedAt).toBe(1_000_000);
  });

  test('a snapshot is stored normalised', async () => {
    const backend = new FakeRelayBackend();
    backend.answer = idleSnapshot;
    const relay = createRelay(backend);
    await relay.refreshRelay();
    expect(relay.store.getState().snap).toMatchObject({ source: 'native', link: 'ready', speeds: { pc: null } });
  });
});

describe('the poll loop', () => {
  const live = runningSnapshot([download('a', [chunk('downloading')])]);
  test.each([
    { why: 'while a relay download is live', answer: live, fast: false, every: 500 },
    { why: 'while pairing', answer: { ...idleSnapshot, link: 'pairing' }, fast: false, every: 500 },
    { why: 'while connecting', answer: { ...idleSnapshot, link: 'connecting' }, fast: false, every: 500 },
    { why: 'for a fast subscriber', answer: idleSnapshot, fast: true, every: 500 },
    { why: 'when nothing moves', answer: idleSnapshot, fast: false, every: 1500 },
    { why: 'with a finished relay download', answer: runningSnapshot([download('a', [chunk('committed')])]), fast: false, every: 1500 },
    { why: 'while the snapshot fails', answer: new Error('relay_snapshot is not available in this build'), fast: false, every: 3000 },
    { why: 'while the relay is unavailable, even for a fast subscriber', answer: { source: 'unavailable' }, fast: true, every: 3000 },
  ])('runs every $every ms $why', async ({ answer, fast, every }) => {
    const backend = new FakeRelayBackend();
    backend.answer = answer;
    const relay = createRelay(backend);
    const leave = relay.subscribePolling(fast);
    await vi.advanceTimersByTimeAsync(0);
    expect(backend.snapshots).toBe(1);
    for (let n = 2; n <= 4; n += 1) {
      await vi.advanceTimersByTimeAsync(every - 1);
      expect(backend.snapshots).toBe(n - 1);
      await vi.advanceTimersByTimeAsync(1);
      expect(backend.snapshots).toBe(n);
    }
    leave();
  });

  test('follows the relay: slow while unavailable, fast once a download is live', async () => {
    const backend = new FakeRelayBackend();
    const relay = createRelay(backend);
    relay.subscribePolling(false);
    await vi.advanceTimersByTimeAsync(0);
    backend.answer = live;
    await vi.advanceTimersByTimeAsync(3000);
    expect(backend.snapshots).toBe(2);
    await vi.advanceTimersByTimeAsync(500);
    expect(backend.snapshots).toBe(3);
  });

  test('many subscribers share one loop; it stops when the last leaves', async () => {
    const backend = new FakeRelayBackend();
    backend.answer = idleSnapshot;
    const relay = createRelay(backend);
    const first = relay.subscribePolling(false);
    const second = relay.subscribePolling(false);
    await vi.advanceTimersByTimeAsync(1500);
    expect(backend.snapshots).toBe(2);
    first();
    first();
    await vi.advanceTimersByTimeAsync(1500);
    expect(backend.snapshots).toBe(3);
    second();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(backend.snapshots).toBe(3);
  });

  test('a fast subscriber leaving slows the loop again', async () => {
    const backend = new FakeRelayBackend();
    backend.answer = idleSnapshot;
    const relay = createRelay(backend);
    relay.subscribePolling(false);
    const pane = relay.subscribePolling(true);
    await vi.advanceTimersByTimeAsync(500);
    expect(backend.snapshots).toBe(2);
    pane();
    await vi.advanceTimersByTimeAsync(500);
    expect(backend.snapshots).toBe(3);
    await vi.advanceTimersByTimeAsync(1499);
    expect(backend.snapshots).toBe(3);
  });

  test('never overlaps itself: rejoining during a slow snapshot starts no second cycle', async () => {
    const backend = new FakeRelayBackend();
    backend.answer = idleSnapshot;
    backend.holdSnapshots();
    const relay = createRelay(backend);
    relay.subscribePolling(false)();
    const again = relay.subscribePolling(false);
    await vi.advanceTimersByTimeAsync(5000);
    expect(backend.snapshots).toBe(1);
    backend.releaseSnapshots();
    await vi.advanceTimersByTimeAsync(1500);
    expect(backend.snapshots).toBe(2);
    again();
  });

  test('a cycle that ends after the last subscriber left schedules nothing', async () => {
    const backend = new FakeRelayBackend();
    backend.answer = idleSnapshot;
    backend.holdSnapshots();
    const relay = createRelay(backend);
    relay.subscribePolling(false)();
    backend.releaseSnapshots();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(backend.snapshots).toBe(1);
  });
});

describe('runRelayCommand', () => {
  test('marks the command busy, sends it and refreshes', async () => {
    const backend = new FakeRelayBackend();
    backend.answer = idleSnapshot;
    const relay = createRelay(backend);
    relay.store.setState({ lastError: 'old' });
    const running = relay.runRelayCommand('approve_pairing');
    expect(relay.store.getState()).toMatchObject({ busy: 'approve_pairing', lastError: null });
    await running;
    expect(backend.commands).toEqual(['approve_pairing']);
    expect(backend.snapshots).toBe(1);
    expect(relay.store.getState()).toMatchObject({ busy: null, lastError: null, snap: { source: 'native' } });
  });

  test.each([
    { failure: new Error('No pairing request is waiting'), message: 'No pairing request is waiting' },
    { failure: 'Unknown Relay command', message: 'Unknown Relay command' },
  ])('a refusal is kept as $message and refreshes nothing', async ({ failure, message }) => {
    const backend = new FakeRelayBackend();
    backend.commandFailure = failure;
    const relay = createRelay(backend);
    await relay.runRelayCommand('approve_pairing');
    expect(relay.store.getState()).toMatchObject({ busy: null, lastError: message });
    expect(backend.snapshots).toBe(0);
  });
});

test('relayDownloadsFor gives the downloads of one item', async () => {
  const backend = new FakeRelayBackend();
  backend.answer = runningSnapshot([download('a', []), download('b', []), download('a', [], { id: 'two' })]);
  const relay = createRelay(backend);
  await relay.refreshRelay();
  expect(relay.relayDownloadsFor('a').map((d) => d.id)).toEqual(['relay-a', 'two']);
  expect(relay.relayDownloadsFor('c')).toEqual([]);
});
