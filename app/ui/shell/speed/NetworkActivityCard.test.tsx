// @vitest-environment jsdom
import { act, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { chunk, download, MB, runningSnapshot } from './fixtures/relay_fixtures';
import { testSpeed } from './fixtures/test_speed';
import { NetworkActivityCard } from './NetworkActivityCard';

beforeEach(() => {
  vi.useFakeTimers({ now: 2_000_000 });
});
afterEach(() => {
  vi.useRealTimers();
});

const heights = (container: HTMLElement) =>
  [...container.querySelectorAll<HTMLElement>('.network-activity__bar')].map((b) => b.style.height);

describe('NetworkActivityCard', () => {
  test('idle: 0 B/s, no badge, no split, flat bars and no peak', () => {
    const speed = testSpeed();
    const { container } = speed.show(<NetworkActivityCard />);
    expect(screen.getByRole('region', { name: 'Network activity' })).toBeTruthy();
    expect(container.querySelector('.network-activity__speed')?.textContent).toBe('0 B/s');
    expect(container.querySelector('.network-activity__badge')).toBeNull();
    expect(container.querySelector('.speed-split')).toBeNull();
    expect(heights(container)).toEqual(new Array(32).fill('6%'));
    expect(container.querySelector('.network-activity__peak')?.textContent).toBe('Peak —');
  });

  test('live: the speed, the active count, a bar a second and the peak', () => {
    const speed = testSpeed();
    speed.source = { progress: { a: { speed: 2 * MB, status: 'downloading' }, b: { speed: 0, status: 'connecting' } }, items: {} };
    const release = speed.sampler.hold();
    const { container } = speed.show(<NetworkActivityCard />);
    act(() => vi.advanceTimersByTime(1000));
    expect(container.querySelector('.network-activity__speed')?.textContent).toBe('2.0 MB/s');
    expect(container.querySelector('.network-activity__badge')?.textContent).toBe('1 active');
    expect(heights(container).slice(-2)).toEqual(['6%', '100%']);
    speed.source = { progress: { a: { speed: MB, status: 'downloading' } }, items: {} };
    act(() => vi.advanceTimersByTime(30_000));
    expect(heights(container).slice(-1)).toEqual(['50%']);
    expect(container.querySelector('.network-activity__peak strong')?.textContent).toBe('2.0 MB/s');
    release();
  });

  test('shows the split while relay downloads are live', async () => {
    const speed = testSpeed();
    speed.backend.answer = runningSnapshot([download('a', [chunk('downloading')], { speeds: { pc: MB } })], MB);
    await speed.relay.refreshRelay();
    speed.source = { progress: { a: { speed: MB, status: 'downloading' } }, items: {} };
    const release = speed.sampler.hold();
    const { container } = speed.show(<NetworkActivityCard />);
    act(() => vi.advanceTimersByTime(250));
    expect(container.querySelector('.speed-split')?.textContent).toBe('PC 1.0 MB/s+Phone 1.0 MB/s=2.0 MB/s');
    release();
  });
});
