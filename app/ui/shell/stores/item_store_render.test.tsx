import { act, render } from '@testing-library/react';
import { expect, test } from 'vitest';
import type { DownloadItem, JobProgress } from '../records/generated';
import { itemStore, useItem, useItemList, useProgress } from './item_store';

const item = (id: string, downloaded = 0) => ({ id, status: 'downloading', downloaded }) as DownloadItem;
const progress = (id: string, downloaded: number) => ({ id, status: 'downloading', downloaded }) as JobProgress;

test('a component reading one item re-renders only for that item or its progress', () => {
  itemStore.setState({ items: { a: item('a'), b: item('b') }, progress: {} });
  const renders: Record<string, number> = { a: 0, b: 0, list: 0 };
  function Row({ id }: { id: string }) {
    useItem(id);
    useProgress(id);
    renders[id]!++;
    return null;
  }
  function List() {
    const ids = useItemList((s) => Object.keys(s.items).sort());
    renders.list!++;
    return (
      <>
        {ids.map((id) => (
          <Row key={id} id={id} />
        ))}
      </>
    );
  }
  render(<List />);
  const start = { ...renders };
  const { handleCoreEvent } = itemStore.getState();

  act(() => handleCoreEvent({ type: 'progress', payload: [progress('a', 5)] }));
  act(() => handleCoreEvent({ type: 'itemUpdated', payload: item('a', 7) }));
  expect(renders).toEqual({ ...start, a: start.a! + 2 });

  act(() => handleCoreEvent({ type: 'itemUpdated', payload: item('b', 9) }));
  expect(renders).toEqual({ ...start, a: start.a! + 2, b: start.b! + 1 });

  act(() => handleCoreEvent({ type: 'itemsAdded', payload: [item('c')] }));
  expect(renders.list).toBe(start.list! + 1);
});
