// A follower hears only its own item's new entries; its component renders only when what it makes
// of them changes.
import { act, render } from '@testing-library/react';
import { expect, test } from 'vitest';
import type { JobProgress } from '../records/generated';
import { itemStore } from './item_store';
import { followProgress, useFollowedProgress } from './progress_feed';

const entry = (id: string, downloaded: number, status = 'downloading') => ({ id, status, downloaded }) as JobProgress;
const event = (...payload: JobProgress[]) => itemStore.getState().handleCoreEvent({ type: 'progress', payload });

test('followers get the new entries of their ids alone, until they stop', () => {
  itemStore.setState({ items: {}, progress: {} });
  const heard: [string, number | undefined][] = [];
  const stopA = followProgress('a', (e) => heard.push(['a', e?.downloaded]));
  const stopB = followProgress('b', (e) => heard.push(['b', e?.downloaded]));
  event(entry('a', 1));
  event(entry('a', 1), entry('b', 2));
  itemStore.setState({ search: 'x' });
  stopA();
  event(entry('a', 3), entry('b', 4));
  itemStore.getState().handleCoreEvent({ type: 'itemsRemoved', payload: ['b'] });
  stopB();
  event(entry('b', 5));
  expect(heard).toEqual([['a', 1], ['a', 1], ['b', 2], ['b', 4], ['b', undefined]]);
});

const pickStatus = (e: JobProgress | undefined) => e?.status;

test('a component renders again only when the picked value changes', () => {
  itemStore.setState({ items: {}, progress: { a: entry('a', 0) } });
  const shown: (string | undefined)[] = [];
  function Status() {
    const status = useFollowedProgress('a', pickStatus);
    shown.push(status);
    return null;
  }
  const view = render(<Status />);
  const before = shown.length;
  act(() => event(entry('a', 5)));
  act(() => event(entry('a', 9)));
  act(() => event(entry('a', 9, 'paused')));
  act(() => event(entry('b', 1)));
  expect(shown.slice(before)).toEqual(['paused']);
  view.unmount();
});
