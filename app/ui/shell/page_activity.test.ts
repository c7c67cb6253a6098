// The page's activity: the root's `data-activity` and the polls that run only while it is shown.
import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { activityMark, followPageActivity, pageActivity, whileShown } from './page_activity';

function showPage(shown: boolean): void {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (shown ? 'visible' : 'hidden') });
  document.dispatchEvent(new Event('visibilitychange'));
}

beforeAll(() => followPageActivity());
beforeEach(() => {
  vi.useFakeTimers();
  showPage(true);
  window.dispatchEvent(new Event('focus'));
});
afterEach(() => vi.useRealTimers());

describe('the root mark', () => {
  test('hidden, unfocused or none', () => {
    expect(activityMark({ shown: false, focused: true })).toBe('hidden');
    expect(activityMark({ shown: false, focused: false })).toBe('hidden');
    expect(activityMark({ shown: true, focused: false })).toBe('unfocused');
    expect(activityMark({ shown: true, focused: true })).toBeNull();
  });

  test('follows the window focus and the page visibility', () => {
    expect(document.documentElement.dataset.activity).toBeUndefined();
    window.dispatchEvent(new Event('blur'));
    expect(document.documentElement.dataset.activity).toBe('unfocused');
    showPage(false);
    expect(document.documentElement.dataset.activity).toBe('hidden');
    showPage(true);
    window.dispatchEvent(new Event('focus'));
    expect(document.documentElement.dataset.activity).toBeUndefined();
    expect(pageActivity.getState()).toEqual({ shown: true, focused: true });
  });
});

describe('a poll while shown', () => {
  test('runs at once and every period; no timer while hidden; at once when shown again', () => {
    const run = vi.fn();
    const stop = whileShown(run, 1000);
    expect(run).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(3000);
    expect(run).toHaveBeenCalledTimes(4);
    showPage(false);
    expect(vi.getTimerCount()).toBe(0);
    vi.advanceTimersByTime(60_000);
    expect(run).toHaveBeenCalledTimes(4);
    showPage(true);
    expect(run).toHaveBeenCalledTimes(5);
    vi.advanceTimersByTime(1000);
    expect(run).toHaveBeenCalledTimes(6);
    stop();
    vi.advanceTimersByTime(5000);
    showPage(false);
    showPage(true);
    expect(run).toHaveBeenCalledTimes(6);
    expect(vi.getTimerCount()).toBe(0);
  });

  test('an unfocused page still polls', () => {
    const run = vi.fn();
    const stop = whileShown(run, 1000);
    window.dispatchEvent(new Event('blur'));
    vi.advanceTimersByTime(2000);
    expect(run).toHaveBeenCalledTimes(3);
    stop();
  });
});
