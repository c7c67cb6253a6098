// @vitest-environment jsdom
import { act } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { chunk, download, MB, runningSnapshot } from './fixtures/relay_fixtures';
import { testSpeed } from './fixtures/test_speed';
import { RelayItemSection } from './RelayItemSection';

beforeEach(() => {
  vi.useFakeTimers({ now: 1_000_000 });
  document.documentElement.classList.add('reduce-motion');
});
afterEach(() => {
  vi.useRealTimers();
  document.documentElement.classList.remove('reduce-motion');
});

const legend = (container: HTMLElement) =>
  [...container.querySelectorAll('.relay-item__legend li')].map((li) => li.textContent);

describe('RelayItemSection', () => {
  test('nothing for an item without relay downloads', () => {
    const speed = testSpeed();
    speed.receive(runningSnapshot([download('other', [chunk('downloading')])]));
    expect(speed.show(<RelayItemSection itemId="a" />).container.innerHTML).toBe('');
  });

  test('a live download: its split, the contribution and the legend', () => {
    const speed = testSpeed();
    speed.receive(runningSnapshot([
      download('a', [chunk('downloading'), chunk('downloading'), chunk('assigned')], {
        totalSize: 10 * MB, pcBytes: 3 * MB, phoneBytes: 1 * MB, speeds: { pc: MB },
        accounting: { phoneChunks: 1, duplicateBytes: 2048, reassigned: 2, phoneRetries: 1 },
      }),
      download('b', [chunk('downloading')]),
    ], 4 * MB));
    const { container } = speed.show(<RelayItemSection itemId="a" />);
    expect(container.querySelector('.relay-item__split')?.textContent).toBe('PC 1.0 MB/s+Phone 3.0 MB/s=4.0 MB/s');
    expect(container.querySelector('[role=img]')?.getAttribute('aria-label')).toBe('Phone contributed 25%');
    expect(legend(container)).toEqual(['PC 3.0 MB', 'Phone 1.0 MB · 1 chunk', 'Duplicate 2.0 KB', '2 handed back', '1 phone retry']);
  });

  test('a finished download: no split, phone bytes from the acknowledged ones, the largest one speaks', () => {
    const speed = testSpeed();
    speed.receive(runningSnapshot([
      download('a', [chunk('committed')], { id: 'small', state: 'completed', totalSize: MB, error: 'small failed', phoneAcked: MB }),
      download('a', [chunk('committed')], {
        id: 'large', state: 'completed', totalSize: 8 * MB, phoneAcked: MB, pcBytes: 2 * MB, error: 'Phone went away',
        accounting: { phoneChunks: 4 },
        timeSaved: { confidence: 'estimate', withoutSecs: 100, withSecs: 60, savedSecs: 40, percent: 40 },
      }),
    ]));
    const { container } = speed.show(<RelayItemSection itemId="a" />);
    expect(container.querySelector('.relay-item__split')).toBeNull();
    expect(container.querySelector('[role=img]')?.getAttribute('aria-label')).toBe('Phone contributed 50%');
    expect(legend(container)).toEqual(['PC 2.0 MB', 'Phone 2.0 MB · 4 chunks']);
    expect(container.querySelector('.note--bad')?.textContent).toBe('Phone went away');
    expect(container.querySelector('.time-saved__headline')?.textContent).toBe('You saved about 0:40 · 40% faster');
  });

  test('nothing contributed yet is a fully PC bar', () => {
    const speed = testSpeed();
    speed.receive(runningSnapshot([download('a', [chunk('downloading')])]));
    const { container } = speed.show(<RelayItemSection itemId="a" />);
    expect(container.querySelector('[role=img]')?.getAttribute('aria-label')).toBe('Phone contributed 0%');
    expect((container.querySelector('.relay-item__bar-pc') as HTMLElement).style.width).toBe('100%');
  });

  test('the split turns to dashes when the snapshot grows stale', () => {
    const speed = testSpeed();
    speed.receive(runningSnapshot([download('a', [chunk('downloading')], { speeds: { pc: MB } })], 2 * MB));
    const release = speed.sampler.hold();
    const { container } = speed.show(<RelayItemSection itemId="a" />);
    act(() => vi.advanceTimersByTime(250));
    expect(container.querySelector('.relay-item__split')?.textContent).toBe('PC 1.0 MB/s+Phone 2.0 MB/s=3.0 MB/s');
    act(() => vi.advanceTimersByTime(3000));
    expect(container.querySelector('.relay-item__split')?.textContent).toBe('PC —+Phone —=—');
    release();
  });
});
