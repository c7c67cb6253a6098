// @vitest-environment jsdom
import { act } from '@testing-library/react';
import { Profiler, useState } from 'react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { chunk, download, MB, runningSnapshot } from './fixtures/relay_fixtures';
import { testSpeed } from './fixtures/test_speed';
import { NetworkActivityCard } from './NetworkActivityCard';
import { useRelayItemSplit, useRelayPolling, useSpeed, useSpeedSampler } from './speed_hooks';

beforeEach(() => {
  vi.useFakeTimers({ now: 3_000_000 });
});
afterEach(() => {
  vi.useRealTimers();
});

function Holder() {
  useSpeedSampler();
  return null;
}

function HolderReading() {
  useSpeedSampler();
  const combined = useSpeed((s) => s.combined ?? 0);
  return <span>{combined}</span>;
}

describe('useSpeedSampler', () => {
  test('ten idle seconds cause no render after the first, while the relay is polled', async () => {
    const speed = testSpeed();
    const renders: Record<string, number> = {};
    const count = (id: string) => {
      renders[id] = (renders[id] ?? 0) + 1;
    };
    speed.show(
      <>
        <Profiler id="holder" onRender={count}><Holder /></Profiler>
        <Profiler id="reader" onRender={count}><HolderReading /></Profiler>
        <Profiler id="card" onRender={count}><NetworkActivityCard /></Profiler>
      </>,
    );
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(renders).toEqual({ holder: 1, reader: 1, card: 1 });
    expect(speed.backend.snapshots).toBe(4);
  });

  test('the ticker and the polling stop with the last holder', async () => {
    const speed = testSpeed();
    speed.source = { progress: { a: { speed: MB, status: 'downloading' } }, items: {} };
    let hide: () => void = () => {};
    function Toggle() {
      const [shown, setShown] = useState(true);
      hide = () => setShown(false);
      return shown ? <Holder /> : null;
    }
    speed.show(<Toggle />);
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(speed.sampler.store.getState().combined).toBe(MB);
    act(() => hide());
    speed.source = { progress: {}, items: {} };
    const polled = speed.backend.snapshots;
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(speed.sampler.store.getState().combined).toBe(MB);
    expect(speed.backend.snapshots).toBe(polled);
  });

  test('an inactive holder holds nothing', async () => {
    const speed = testSpeed();
    function Inactive() {
      useSpeedSampler(false);
      return null;
    }
    speed.show(<Inactive />);
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(speed.backend.snapshots).toBe(0);
  });
});

test('useRelayPolling as a fast subscriber polls every 500 ms', async () => {
  const speed = testSpeed();
  speed.backend.answer = { source: 'native', link: 'ready' };
  function Pane() {
    useRelayPolling(true, true);
    return null;
  }
  speed.show(<Pane />);
  await act(() => vi.advanceTimersByTimeAsync(2000));
  expect(speed.backend.snapshots).toBe(5);
});

// A holder whose `active` changes keeps its hooks in place (an error here unmounts the page).
test.each([
  ['useRelayPolling', (active: boolean) => useRelayPolling(active)],
  ['useSpeedSampler', (active: boolean) => useSpeedSampler(active)],
])('%s held, let go and held again by the same holder', async (_name, hold) => {
  const speed = testSpeed();
  speed.backend.answer = { source: 'native', link: 'ready' };
  let setActive: (active: boolean) => void = () => {};
  function Holder() {
    const [active, set] = useState(true);
    setActive = set;
    hold(active);
    return <span>held</span>;
  }
  speed.show(<Holder />);
  await act(() => vi.advanceTimersByTimeAsync(100));
  act(() => setActive(false));
  const polled = speed.backend.snapshots;
  await act(() => vi.advanceTimersByTimeAsync(5000));
  expect(speed.backend.snapshots).toBe(polled);
  act(() => setActive(true));
  await act(() => vi.advanceTimersByTimeAsync(100));
  expect(speed.backend.snapshots).toBeGreaterThan(polled);
});

test('useRelayItemSplit follows the snapshot and drops it when stale', async () => {
  const speed = testSpeed();
  speed.backend.answer = runningSnapshot([download('a', [chunk('downloading')], { speeds: { pc: MB } })], 2 * MB);
  const seen: (number | null)[] = [];
  function Cell() {
    useSpeedSampler();
    const split = useRelayItemSplit('a');
    seen.push(split?.combined ?? null);
    return null;
  }
  speed.show(<Cell />);
  await act(() => vi.advanceTimersByTimeAsync(100));
  expect(seen.at(-1)).toBe(3 * MB);
  speed.backend.answer = new Error('relay_snapshot is not available in this build');
  await act(() => vi.advanceTimersByTimeAsync(500));
  expect(seen.at(-1)).toBeNull();
});
