import { describe, expect, test } from 'vitest';
import type { Queue, Schedule } from '../../shell/records/generated';
import { isDirty, newQueue, newQueueId } from './queue_record';
import { keyTarget, moveArgs, dropSide } from './reorder';
import { queueIcon, queueLine, scheduleSummary } from './schedule_summary';
import { localDate, repeatKind, scheduleProblem, toggledDay, withCommand, withFinish, withRepeat, withStopAt } from './schedule_edits';

const base = newQueue(Date.UTC(2026, 2, 1), 1, 'New queue');
const schedule = (change: Partial<Schedule>): Schedule => ({ ...base.schedule, ...change });
// A local moment, so the rows hold in any time zone.
const local = (y: number, m: number, d: number, h: number, min: number, s = 0) => new Date(y, m - 1, d, h, min, s).getTime();

test('a new queue: q- and the milliseconds in base 36, two at a time, 01:00, retrying failed ones', () => {
  expect(newQueueId(1_700_000_000_000)).toBe(`q-${(1_700_000_000_000).toString(36)}`);
  expect(newQueue(36, 3, 'Neue Warteschlange')).toEqual({
    id: 'q-10', name: 'Neue Warteschlange', maxConcurrent: 2, speedLimit: 0, position: 3, builtin: false, running: false,
    schedule: { enabled: false, startTime: '01:00', stopTime: null, days: [], onceDate: null, retryFailed: true, onComplete: { type: 'none' }, wake: false },
  });
});

describe('dirty: any field but running, nested ones too', () => {
  const stored: Queue = { ...base, schedule: schedule({ days: [1, 3], onComplete: { type: 'command', value: 'a' } }) };
  test.each<[string, (q: Queue) => Queue, boolean]>([
    ['a copy', (q) => structuredClone(q), false],
    ['running differs', (q) => ({ ...q, running: true }), false],
    ['the name', (q) => ({ ...q, name: 'x' }), true],
    ['the speed limit', (q) => ({ ...q, speedLimit: 1 }), true],
    ['a weekday', (q) => ({ ...q, schedule: { ...q.schedule, days: [1, 4] } }), true],
    ['one weekday fewer', (q) => ({ ...q, schedule: { ...q.schedule, days: [1] } }), true],
    ['the command line', (q) => ({ ...q, schedule: { ...q.schedule, onComplete: { type: 'command', value: 'b' } } }), true],
    ['the finish type', (q) => ({ ...q, schedule: { ...q.schedule, onComplete: { type: 'sleep' } } }), true],
    ['wake', (q) => ({ ...q, schedule: { ...q.schedule, wake: true } }), true],
  ])('%s → %s', (_, change, dirty) => expect(isDirty(change(stored), stored)).toBe(dirty));
  test('a copy without a stored queue is dirty', () => expect(isDirty(base, undefined)).toBe(true));
});

describe('repeat', () => {
  test.each<[Partial<Schedule>, string]>([
    [{ onceDate: '2026-03-02', days: [] }, 'once'],
    [{ days: [] }, 'daily'],
    [{ days: [1, 2, 3, 4, 5, 6, 7] }, 'daily'],
    [{ days: [2] }, 'days'],
    [{ days: [1, 2, 3, 4, 5, 6] }, 'days'],
  ])('%j is %s', (change, kind) => expect(repeatKind(schedule(change))).toBe(kind));

  test('On days → Every day → On days gives Monday to Friday, not the earlier days', () => {
    const custom = schedule({ days: [2, 6] });
    expect(withRepeat(custom, 'days', 0).days).toEqual([2, 6]);
    const daily = withRepeat(custom, 'daily', 0);
    expect(daily).toMatchObject({ days: [], onceDate: null });
    expect(withRepeat(daily, 'days', 0).days).toEqual([1, 2, 3, 4, 5]);
    expect(withRepeat(schedule({ days: [1, 2, 3, 4, 5, 6, 7] }), 'days', 0).days).toEqual([1, 2, 3, 4, 5]);
  });

  test('Once takes the local date of the moment, also just after and before local midnight', () => {
    expect(withRepeat(schedule({ days: [1, 2] }), 'once', local(2026, 3, 2, 0, 0, 5))).toMatchObject({ onceDate: '2026-03-02', days: [] });
    expect(localDate(local(2026, 3, 1, 23, 59, 59))).toBe('2026-03-01');
    expect(localDate(local(2026, 12, 31, 23, 59))).toBe('2026-12-31');
    expect(localDate(local(2027, 1, 1, 0, 0))).toBe('2027-01-01');
  });

  test('a weekday button adds its day in order or removes it', () => {
    expect(toggledDay([1, 5], 3)).toEqual([1, 3, 5]);
    expect(toggledDay([1, 3, 5], 3)).toEqual([1, 5]);
    expect(toggledDay([], 7)).toEqual([7]);
  });
});

test('the stop time: on sets 07:00, off clears it', () => {
  expect(withStopAt(schedule({}), true).stopTime).toBe('07:00');
  expect(withStopAt(schedule({ stopTime: '05:30' }), false).stopTime).toBeNull();
});

test('Run command, a command, Sleep, Run command again starts empty; Run command twice keeps it', () => {
  const typed = withCommand(withFinish(schedule({}), 'command'), '"C:\\x.bat" --now');
  expect(typed.onComplete).toEqual({ type: 'command', value: '"C:\\x.bat" --now' });
  expect(withFinish(typed, 'command').onComplete).toEqual(typed.onComplete);
  const slept = withFinish(typed, 'sleep');
  expect(slept.onComplete).toEqual({ type: 'sleep' });
  expect(withFinish(slept, 'command').onComplete).toEqual({ type: 'command', value: '' });
});

describe('what keeps a schedule from being saved', () => {
  test.each([
    ['a start time typed in part', schedule({ enabled: true, startTime: '01:00' }), ['startTime'], 'Enter the whole time: hours and minutes.'],
    ['a stop time typed in part, schedule off', schedule({ enabled: false }), ['stopTime'], 'Enter the whole time: hours and minutes.'],
    ['a date typed in part', schedule({ onceDate: '2026-01-02' }), ['onceDate'], 'Enter the whole date.'],
    ['on without a start time', schedule({ enabled: true, startTime: null }), [], 'Choose a start time, or turn the schedule off.'],
    ['off without a start time', schedule({ enabled: false, startTime: null }), [], null],
    ['on with a start time', schedule({ enabled: true, startTime: '23:59' }), [], null],
  ] as const)('%s', (_why, value, partial, problem) => {
    expect(scheduleProblem(value, partial)).toBe(problem);
  });
});

describe('summaries', () => {
  test.each<[Partial<Schedule>, string]>([
    [{ days: [] }, 'Daily at 01:00'],
    [{ days: [1, 2, 3, 4, 5, 6, 7] }, 'Daily at 01:00'],
    [{ days: [1, 2, 3, 4, 5] }, 'Weekdays at 01:00'],
    [{ days: [6, 7] }, 'Weekends at 01:00'],
    [{ days: [1, 3] }, 'Mo We at 01:00'],
    [{ days: [7, 2] }, 'Tu Su at 01:00'],
    [{ onceDate: '2026-10-15', startTime: '02:00' }, '2026-10-15 at 02:00'],
    [{ days: [6, 7], startTime: null }, 'Weekends at —'],
  ])('%j → %s', (change, text) => expect(scheduleSummary(schedule(change))).toBe(text));

  test.each<[Partial<Queue>, string, string]>([
    [{ running: true, schedule: schedule({ enabled: true }) }, 'Running', 'queue'],
    [{ schedule: schedule({ enabled: true, days: [6, 7] }) }, 'Weekends at 01:00', 'status-scheduled'],
    [{}, 'Manual start', 'queue'],
  ])('queue %j reads %s with %s', (change, line, icon) => {
    const queue = { ...base, ...change };
    expect([queueLine(queue), queueIcon(queue)]).toEqual([line, icon]);
  });
});

describe('reordering', () => {
  test.each<[number, 'ArrowUp' | 'ArrowDown', number | null]>([
    [0, 'ArrowDown', 1], [0, 'ArrowUp', null], [2, 'ArrowDown', null], [2, 'ArrowUp', 1],
  ])('row %i of three, %s → %s', (index, key, target) => expect(keyTarget(index, 3, key)).toBe(target));
  test('a move sends one id and the distance; no move sends nothing', () => {
    expect(moveArgs('a', 0, 2)).toEqual({ ids: ['a'], delta: 2 });
    expect(moveArgs('a', 2, 0)).toEqual({ ids: ['a'], delta: -2 });
    expect(moveArgs('a', 1, 1)).toBeNull();
  });
  test('the drop line lies after a row below the dragged one, else before', () => {
    expect([dropSide(0, 2), dropSide(2, 0)]).toEqual(['after', 'before']);
  });
});
