import { expect, test } from 'vitest';
import type { Queue } from '../../shell/records/generated';
import { newQueue } from './queue_record';
import { createSchedulerStore, nextRunOf } from './scheduler_store';

const main: Queue = { ...newQueue(0, 0, 'Main queue'), id: 'main', builtin: true };
const night: Queue = { ...newQueue(0, 1, 'Night'), id: 'night' };
const deps = { now: () => 36 * 36, newName: () => 'New queue' };

test('opening with new selects a new copy that is not stored; an id or the first queue otherwise', () => {
  const made = createSchedulerStore('new', [main, night], deps).getState();
  expect(made.selectedId).toBe('q-100');
  expect(made.copy).toMatchObject({ id: 'q-100', name: 'New queue', position: 2 });
  expect(createSchedulerStore('night', [main, night], deps).getState().copy).toEqual(night);
  expect(createSchedulerStore(undefined, [main, night], deps).getState().selectedId).toBe('main');
  const none = createSchedulerStore(undefined, [], deps).getState();
  expect([none.selectedId, none.copy]).toEqual(['', null]);
});

test('an edited copy survives a change of its stored queue; a deep copy, not the stored record', () => {
  const store = createSchedulerStore('night', [main, night], deps);
  store.getState().edit((q) => ({ ...q, schedule: { ...q.schedule, days: [2] } }));
  expect(night.schedule.days).toEqual([]);
  store.getState().sync([main, { ...night, name: 'Renamed elsewhere', running: true }]);
  expect(store.getState().copy).toMatchObject({ name: 'Night', schedule: { days: [2] } });
  store.getState().revert([main, { ...night, name: 'Renamed elsewhere' }]);
  expect(store.getState().copy?.name).toBe('Renamed elsewhere');
});

test('selecting drops unsaved edits and a new copy; a deletion selects the first queue left', () => {
  const store = createSchedulerStore('new', [main, night], deps);
  store.getState().edit((q) => ({ ...q, name: 'Mine' }));
  store.getState().select(store.getState().selectedId, [main, night]);
  expect(store.getState().copy?.name).toBe('Mine');
  store.getState().select('night', [main, night]);
  expect(store.getState().copy).toEqual(night);
  store.getState().deleted([main]);
  expect([store.getState().selectedId, store.getState().copy?.id]).toEqual(['main', 'main']);
  store.getState().deleted([]);
  expect([store.getState().selectedId, store.getState().copy]).toEqual(['', null]);
});

test('a copy for a queue not yet there is made once the queue arrives', () => {
  const store = createSchedulerStore('night', [main], deps);
  expect(store.getState().copy).toBeNull();
  store.getState().sync([main, night]);
  expect(store.getState().copy?.id).toBe('night');
});

test('the next run of a queue as received', () => {
  expect(nextRunOf([['main', null], ['night', '2026-03-04 01:30']], 'night')).toBe('2026-03-04 01:30');
  expect(nextRunOf([['main', null]], 'night')).toBeNull();
});
