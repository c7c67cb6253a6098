// A progress tick renders neither the sidebar nor the status bar's counts; an item change does.
import { act, render } from '@testing-library/react';
import { Profiler } from 'react';
import { expect, test } from 'vitest';
import type { DownloadItem } from '../../shell/records/generated';
import { itemStore } from '../../shell/stores/item_store';
import { Sidebar } from './Sidebar';

const item = (id: string, status: DownloadItem['status']): DownloadItem =>
  ({ id, status, category: 'other', queueId: 'main', trashed: false, fileName: `${id}.bin`, downloaded: 0, size: 1000 }) as DownloadItem;

test('progress renders nothing in the sidebar; a finished item moves its counts', () => {
  itemStore.setState({ ready: true, items: { a: item('a', 'downloading'), b: item('b', 'completed') } });
  let renders = 0;
  const view = render(<Profiler id="sidebar" onRender={() => void (renders += 1)}><Sidebar /></Profiler>);
  const count = (v: string) => view.container.querySelector(`[data-view="${v}"] .side-item__count`)?.textContent;
  expect([count('all/'), count('status/finished'), count('status/unfinished')]).toEqual(['2', '1', '1']);
  const before = renders;
  act(() => itemStore.getState().handleCoreEvent({ type: 'progress', payload: [
    { id: 'a', status: 'downloading', downloaded: 500, size: 1000, speed: 10, etaSecs: 50, connections: 1, detail: null }] }));
  expect(renders).toBe(before);
  act(() => itemStore.getState().handleCoreEvent({ type: 'itemUpdated', payload: item('a', 'completed') }));
  expect(renders).toBeGreaterThan(before);
  expect([count('all/'), count('status/finished'), count('status/unfinished')]).toEqual(['2', '2', '0']);
  view.unmount();
});
