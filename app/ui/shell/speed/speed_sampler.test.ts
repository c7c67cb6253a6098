import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { FakeRelayBackend } from './fixtures/fake_relay_backend';
import { chunk, download, MB, runningSnapshot } from './fixtures/relay_fixtures';
import { createSpeed } from './speed';
import { FALLING_TIME_CONSTANT_S, RISING_TIME_CONSTANT_S, START_SPEEDS, type ProgressSource } from './speed_step';

let source: ProgressSource;
let backend: FakeRelayBackend;

function setup() {
  const speed = createSpeed({ backend, readProgress: () => source });
  const writes: number[] = [];
  speed.sampler.store.subscribe((s) => writes.push(s.combined ?? -1));
  return { ...speed, writes, state: () => speed.sampler.store.getState() };
}

beforeEach(() => {
  vi.useFakeTimers({ now: 5_000_000 });
  source = { progress: {}, items: {} };
  backend = new FakeRelayBackend();
});
afterEach(() => {
  vi.useRealTimers();
});

const downloading = (speed: number, status = 'downloading') => ({ speed, status });

describe('smoothing', () => {
  test('the first step takes the speed as it is; a rising speed then follows with a 1.5 s time constant', () => {
    const { sampler, state } = setup();
    sampler.step();
    expect(state()).toMatchObject({ pc: 0, combined: 0 });
    source.progress = { a: downloading(MB) };
    vi.advanceTimersByTime(500);
    sampler.step();
    expect(state().combined).toBeCloseTo(MB * (1 - Math.exp(-0.5 / RISING_TIME_CONSTANT_S)), 3);
  });

  test('speeds falling to 0 decay with a 0.35 s time constant and then reach exactly 0', () => {
    const { sampler, state } = setup();
    source.progress = { a: downloading(MB) };
    const release = sampler.hold();
    vi.advanceTimersByTime(60_000);
    expect(state().combined).toBe(MB);
    source.progress = { a: downloading(0, 'processing') };
    const seen: number[] = [];
    for (let i = 0; i < 40 && state().combined !== 0; i += 1) {
      vi.advanceTimersByTime(250);
      seen.push(state().combined as number);
    }
    expect(seen[0]).toBeCloseTo(MB * Math.exp(-0.25 / FALLING_TIME_CONSTANT_S), 3);
    expect(seen[1]).toBeCloseTo(MB * Math.exp(-0.5 / FALLING_TIME_CONSTANT_S), 3);
    expect(seen.at(-1)).toBe(0);
    expect(seen.at(-2)).toBeGreaterThan(1);
    expect(state().pc).toBe(0);
    release();
  });

  test('a long gap between steps counts as at most 2 s', () => {
    const { sampler, state } = setup();
    source.progress = { a: downloading(MB) };
    sampler.step();
    source.progress = {};
    vi.advanceTimersByTime(60_000);
    sampler.step();
    expect(state().combined).toBeCloseTo(MB * Math.exp(-2 / FALLING_TIME_CONSTANT_S), 3);
  });
});

describe('peak', () => {
  test('stays through 30 s of zero and then resets', () => {
    const { sampler, state } = setup();
    source.progress = { a: downloading(3 * MB) };
    const release = sampler.hold();
    vi.advanceTimersByTime(30_000);
    expect(state().peak).toBe(3 * MB);
    source.progress = {};
    // the zero period starts with the first zero step; at 30 s it is kept, after that it resets
    vi.advanceTimersByTime(30_250);
    expect(state().combined).toBe(0);
    expect(state().peak).toBe(3 * MB);
    vi.advanceTimersByTime(250);
    expect(state().peak).toBe(0);
    source.progress = { a: downloading(MB) };
    vi.advanceTimersByTime(250);
    expect(state().peak).toBeGreaterThan(0);
    release();
  });

  test('any non-zero step ends the zero period', () => {
    const { sampler, state } = setup();
    source.progress = { a: downloading(MB) };
    const release = sampler.hold();
    vi.advanceTimersByTime(10_000);
    source.progress = {};
    vi.advanceTimersByTime(20_000);
    source.progress = { a: downloading(1) };
    vi.advanceTimersByTime(250);
    source.progress = {};
    vi.advanceTimersByTime(20_000);
    expect(state().peak).toBeGreaterThan(0.9 * MB);
    release();
  });
});

interface RawRow extends ProgressSource {
  why: string;
  pc: number;
  active: number;
}

describe('raw speeds from the progress map', () => {
  test.each<RawRow>([
    { why: 'speeds add up', progress: { a: downloading(100), b: downloading(50) }, items: {}, pc: 150, active: 2 },
    { why: 'a trashed item is left out', progress: { a: downloading(100), b: downloading(50) }, items: { b: { trashed: true } }, pc: 100, active: 1 },
    { why: 'an entry for an unknown item counts', progress: { x: downloading(70, 'connecting') }, items: { a: {} }, pc: 70, active: 1 },
    { why: 'a downloading entry at 0 B/s adds nothing and is not counted active', progress: { a: downloading(0) }, items: {}, pc: 0, active: 0 },
    { why: 'a missing speed is 0', progress: { a: { status: 'processing' } }, items: {}, pc: 0, active: 0 },
  ])('$why', ({ progress, items, pc, active }) => {
    const { sampler, state } = setup();
    source = { progress, items };
    sampler.step();
    expect(state().raw).toEqual({ pc, phone: null, usb: null, combined: pc });
    expect(state()).toMatchObject({ pc, combined: pc, active, relay: false, sessions: 0 });
  });
});

describe('with the relay', () => {
  const relaySnapshot = runningSnapshot([
    download('a', [chunk('downloading')], { speeds: { pc: 2 * MB } }),
    download('done', [chunk('committed')], { speeds: { pc: 9 * MB } }),
  ], 4 * MB, 3 * MB);

  test("an item's relay PC speed replaces its own, and the phone adds its speed", async () => {
    backend.answer = { ...relaySnapshot, activeSessions: 2 };
    const { relay, sampler, state } = setup();
    await relay.refreshRelay();
    source.progress = { a: downloading(MB), b: downloading(MB) };
    sampler.step();
    expect(state().raw).toEqual({ pc: 3 * MB, phone: 4 * MB, usb: 3 * MB, combined: 7 * MB });
    expect(state()).toMatchObject({ relay: true, sessions: 2, phone: 4 * MB, usb: 3 * MB });
  });

  test('sessions default to the number of live downloads', async () => {
    backend.answer = relaySnapshot;
    const { relay, sampler, state } = setup();
    await relay.refreshRelay();
    sampler.step();
    expect(state()).toMatchObject({ relay: true, sessions: 1, raw: { pc: 0, combined: 4 * MB } });
  });

  test('a snapshot older than 3000 ms stops the split', async () => {
    backend.answer = relaySnapshot;
    const { relay, sampler, state } = setup();
    await relay.refreshRelay();
    source.progress = { a: downloading(MB) };
    vi.advanceTimersByTime(2999);
    sampler.step();
    expect(state().relay).toBe(true);
    vi.advanceTimersByTime(1);
    sampler.step();
    expect(state()).toMatchObject({ relay: false, sessions: 0, phone: null, usb: null, raw: { pc: MB, combined: MB } });
  });
});

describe('the shared ticker', () => {
  test('runs every 250 ms while held, once for all holders, and stops when the last lets go', () => {
    const { sampler, writes } = setup();
    source.progress = { a: downloading(MB) };
    const first = sampler.hold();
    const second = sampler.hold();
    vi.advanceTimersByTime(250);
    expect(writes).toEqual([MB]);
    source.progress = { a: downloading(2 * MB) };
    vi.advanceTimersByTime(500);
    expect(writes).toHaveLength(3);
    first();
    vi.advanceTimersByTime(250);
    expect(writes).toHaveLength(4);
    second();
    vi.advanceTimersByTime(5000);
    expect(writes).toHaveLength(4);
  });

  test('an idle window writes once, at its first step, and then nothing', () => {
    const { sampler, writes, state } = setup();
    expect(state()).toEqual(START_SPEEDS);
    const release = sampler.hold();
    vi.advanceTimersByTime(10_000);
    expect(writes).toEqual([0]);
    release();
  });

  test('once speeds have snapped to 0, nothing more is written', () => {
    const { sampler, writes } = setup();
    source.progress = { a: downloading(MB) };
    const release = sampler.hold();
    vi.advanceTimersByTime(5000);
    source.progress = {};
    vi.advanceTimersByTime(10_000);
    const settled = writes.length;
    vi.advanceTimersByTime(30_000);
    // the peak's reset is the one write left
    expect(writes.length).toBe(settled + 1);
    vi.advanceTimersByTime(30_000);
    expect(writes.length).toBe(settled + 1);
    release();
  });
});

describe('resting while nothing moves', () => {
  function watched() {
    const listeners = new Set<() => void>();
    const speed = createSpeed({
      backend,
      readProgress: () => source,
      watchProgress: (changed) => {
        listeners.add(changed);
        return () => listeners.delete(changed);
      },
    });
    const change = (progress: ProgressSource['progress']) => {
      source = { ...source, progress };
      for (const changed of listeners) changed();
    };
    return { ...speed, change, listeners, state: () => speed.sampler.store.getState() };
  }

  test('the ticker stops at rest and starts again at the next progress change', () => {
    const { sampler, change, state, listeners } = watched();
    const release = sampler.hold();
    vi.advanceTimersByTime(1000);
    expect(state()).toMatchObject({ combined: 0, active: 0 });
    // At rest: no ticker (the relay store's own poll aside).
    const tickerless = vi.getTimerCount();
    vi.advanceTimersByTime(250);
    change({ a: downloading(MB) });
    expect(vi.getTimerCount()).toBe(tickerless + 1);
    vi.advanceTimersByTime(30_000);
    expect(state().combined).toBe(MB);
    // Stopped again: the speed decays to 0 and the peak is let go, then the ticker rests.
    change({ a: downloading(0, 'completed') });
    vi.advanceTimersByTime(60_000);
    expect(state()).toMatchObject({ combined: 0, peak: 0, active: 0 });
    expect(vi.getTimerCount()).toBe(tickerless);
    release();
    expect(listeners.size).toBe(0);
  });

  test('without a watch of the progress the ticker runs while held', () => {
    const { sampler } = setup();
    const before = vi.getTimerCount();
    const release = sampler.hold();
    vi.advanceTimersByTime(10_000);
    expect(vi.getTimerCount()).toBe(before + 1);
    release();
  });
});
