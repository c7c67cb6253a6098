// @vitest-environment jsdom
import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { TimeSaved } from './relay_snapshot';
import { relaySavedText, TimeSavedBox } from './TimeSavedBox';

const saved = (over: Partial<TimeSaved>): TimeSaved => ({
  confidence: 'measured', withoutSecs: 300, withSecs: 200, savedSecs: 100, percent: 33.3, ...over,
});

beforeEach(() => {
  document.documentElement.classList.add('reduce-motion');
});
afterEach(() => {
  document.documentElement.classList.remove('reduce-motion');
  vi.useRealTimers();
});

describe('TimeSavedBox', () => {
  test('an estimate of 42 s at 2.6 %: "You saved about", 42 s, no percent and the estimate note', () => {
    const { container } = render(<TimeSavedBox record={saved({ confidence: 'estimate', savedSecs: 42, percent: 2.6 })} />);
    expect(container.querySelector('.time-saved__headline')?.textContent).toBe('You saved about 0:42');
    expect(container.querySelector('.time-saved__percent')).toBeNull();
    expect(container.querySelector('.time-saved__note')?.textContent).toBe(
      'Estimate — the PC-only speed was measured for a short time. Compared with this PC downloading alone.',
    );
  });

  test('a measured saving: "approximately", the rounded percent, both durations and no estimate note', () => {
    const { container } = render(<TimeSavedBox record={saved({ percent: 3 })} />);
    expect(container.querySelector('.time-saved__headline')?.textContent).toBe('You saved approximately 1:40 · 3% faster');
    expect(container.querySelector('.time-saved__compare')?.textContent).toBe('Without Relay5:00With Relay3:20');
    expect(container.querySelector('.time-saved__note')?.textContent).toBe('Compared with this PC downloading alone.');
  });

  test('the compact form is the headline alone', () => {
    const { container } = render(<TimeSavedBox record={saved({ percent: 49.6 })} compact />);
    expect(container.textContent).toBe('You saved approximately 1:40 · 50% faster');
  });

  test.each([
    { why: 'no record', record: null, compact: false },
    { why: 'too little measured', record: saved({ confidence: 'insufficient' }), compact: false },
    { why: 'no time without relay', record: saved({ withoutSecs: null }), compact: false },
    { why: 'no saving', record: saved({ savedSecs: null }), compact: false },
    { why: 'less than a second saved, compact', record: saved({ savedSecs: 0.4 }), compact: true },
  ])('shows nothing for $why', ({ record, compact }) => {
    const { container } = render(<TimeSavedBox record={record} compact={compact} />);
    expect(container.innerHTML).toBe('');
  });

  test('less than a second saved says so in the full form', () => {
    render(<TimeSavedBox record={saved({ savedSecs: 0.4 })} />);
    expect(screen.getByText("Relay didn't save time on this download.")).toBeTruthy();
  });

  test('the saved time counts up from 0 after 250 ms over 1.1 s', async () => {
    document.documentElement.classList.remove('reduce-motion');
    vi.useFakeTimers();
    const { container } = render(<TimeSavedBox record={saved({ savedSecs: 42 })} compact />);
    const shown = () => container.querySelector('.time-saved__duration')?.textContent;
    expect(shown()).toBe('0:00');
    await act(() => vi.advanceTimersByTimeAsync(240));
    expect(shown()).toBe('0:00');
    await act(() => vi.advanceTimersByTimeAsync(300));
    const midway = Number(shown()?.split(':')[1]);
    expect(midway).toBeGreaterThan(20);
    expect(midway).toBeLessThan(42);
    await act(() => vi.advanceTimersByTimeAsync(1100));
    expect(shown()).toBe('0:42');
  });
});

test.each([
  { record: saved({ savedSecs: 65 }), expected: 'Relay saved ≈ 1:05' },
  { record: saved({ savedSecs: 0.9 }), expected: null },
  { record: saved({ confidence: 'insufficient' }), expected: null },
  { record: undefined, expected: null },
])('relaySavedText of $record → $expected', ({ record, expected }) => {
  expect(relaySavedText(record)).toBe(expected);
});
