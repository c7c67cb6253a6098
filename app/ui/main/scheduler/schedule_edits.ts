// The schedule tab's edits of a working copy's schedule, each a new schedule: the repeat kind,
// weekdays, the stop time and the finish action. Dates and times are local.

import type { PostAction, Schedule } from '../../shell/records/generated';
import { t } from '../../texts';
import type { PartialField } from './scheduler_store';

export type RepeatKind = 'once' | 'days' | 'daily';

const WORK_DAYS = [1, 2, 3, 4, 5];
export const DEFAULT_STOP_TIME = '07:00';

export function repeatKind(schedule: Schedule): RepeatKind {
  if (schedule.onceDate) return 'once';
  return schedule.days.length >= 1 && schedule.days.length <= 6 ? 'days' : 'daily';
}

const two = (n: number) => String(n).padStart(2, '0');

// The local date of the moment, "YYYY-MM-DD".
export function localDate(ms: number): string {
  const d = new Date(ms);
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
}

// `nowMs` is the moment of the choice: "Once" takes that day's local date.
export function withRepeat(schedule: Schedule, kind: RepeatKind, nowMs: number): Schedule {
  if (kind === 'once') return { ...schedule, onceDate: localDate(nowMs), days: [] };
  if (kind === 'daily') return { ...schedule, onceDate: null, days: [] };
  const custom = schedule.days.length >= 1 && schedule.days.length <= 6;
  return { ...schedule, onceDate: null, days: custom ? [...schedule.days] : [...WORK_DAYS] };
}

// A weekday button: removes its day when present, else adds it (ascending).
export const toggledDay = (days: readonly number[], day: number): number[] =>
  days.includes(day) ? days.filter((d) => d !== day) : [...days, day].sort((a, b) => a - b);

export const withStopAt = (schedule: Schedule, on: boolean): Schedule =>
  ({ ...schedule, stopTime: on ? DEFAULT_STOP_TIME : null });

// An emptied time or date field stores null.
export const fieldValue = (text: string): string | null => (text === '' ? null : text);

// A finish button: "command" keeps the command line while the type already was "command".
export function withFinish(schedule: Schedule, type: PostAction['type']): Schedule {
  if (type !== 'command') return { ...schedule, onComplete: { type } };
  const value = schedule.onComplete.type === 'command' ? schedule.onComplete.value : '';
  return { ...schedule, onComplete: { type: 'command', value } };
}

// The command line as typed; it is the manager that runs it.
export const withCommand = (schedule: Schedule, value: string): Schedule => ({ ...schedule, onComplete: { type: 'command', value } });

// Why the working copy's schedule cannot be saved, translated, or null: a time or date typed only
// in part (a time field keeps no value until hours and minutes are both there), or a schedule
// turned on without a start time (it would never run).
export function scheduleProblem(schedule: Schedule, partial: readonly PartialField[]): string | null {
  if (partial.includes('startTime') || partial.includes('stopTime')) return t('Enter the whole time: hours and minutes.');
  if (partial.includes('onceDate')) return t('Enter the whole date.');
  if (schedule.enabled && schedule.startTime === null) return t('Choose a start time, or turn the schedule off.');
  return null;
}
