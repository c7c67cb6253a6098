import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { dismissToast, runToastAction, toast, toastOnError, toastStore } from './toast_store';

const titles = () => toastStore.getState().toasts.map((t) => t.title);

beforeEach(() => {
  vi.useFakeTimers();
  for (const t of toastStore.getState().toasts) dismissToast(t.id);
});
afterEach(() => vi.useRealTimers());

test('the newest four stay', () => {
  for (const title of ['1', '2', '3', '4', '5']) toast(title);
  expect(titles()).toEqual(['2', '3', '4', '5']);
});

test.each([
  ['error', undefined, 8000],
  ['info', undefined, 4500],
  ['success', undefined, 4500],
  ['info', 1000, 1000],
] as const)('a %s toast with ms %s stays %i ms', (kind, ms, stays) => {
  toast('t', ms === undefined ? { kind } : { kind, ms });
  vi.advanceTimersByTime(stays - 1);
  expect(titles()).toEqual(['t']);
  vi.advanceTimersByTime(1);
  expect(titles()).toEqual([]);
});

test('an action runs and dismisses', () => {
  const run = vi.fn();
  const id = toast('t', { action: { label: 'Do', run } });
  runToastAction(id);
  expect(run).toHaveBeenCalledOnce();
  expect(titles()).toEqual([]);
});

test.each([
  ['an error object gives its message', new Error('disk full'), undefined, 'Something went wrong', 'disk full'],
  ['a text gives itself', 'unknown item', 'Could not resume', 'Could not resume', 'unknown item'],
])('toastOnError: %s', async (_name, error, title, shownTitle, body) => {
  expect(await toastOnError(Promise.reject(error), title)).toBeUndefined();
  expect(toastStore.getState().toasts).toMatchObject([{ kind: 'error', title: shownTitle, body }]);
  expect(await toastOnError(Promise.resolve(5))).toBe(5);
});
