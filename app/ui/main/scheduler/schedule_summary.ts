// The second line of a queue in the scheduler's list, and the weekday names.

import type { Queue, Schedule } from '../../shell/records/generated';
import { markText, t } from '../../texts';

// Weekday buttons 1 (Monday) to 7 (Sunday).
export const WEEKDAYS: readonly { day: number; label: string }[] = [
  { day: 1, label: markText('Mo') }, { day: 2, label: markText('Tu') }, { day: 3, label: markText('We') },
  { day: 4, label: markText('Th') }, { day: 5, label: markText('Fr') }, { day: 6, label: markText('Sa') },
  { day: 7, label: markText('Su') },
];

const same = (days: readonly number[], wanted: readonly number[]) =>
  days.length === wanted.length && days.every((d, i) => d === wanted[i]);

export function scheduleSummary(schedule: Schedule): string {
  const time = schedule.startTime ?? '—';
  if (schedule.onceDate) return t('{date} at {time}', { date: schedule.onceDate, time });
  const days = [...schedule.days].sort((a, b) => a - b);
  if (days.length === 0 || same(days, [1, 2, 3, 4, 5, 6, 7])) return t('Daily at {time}', { time });
  if (same(days, [1, 2, 3, 4, 5])) return t('Weekdays at {time}', { time });
  if (same(days, [6, 7])) return t('Weekends at {time}', { time });
  const names = days.map((d) => WEEKDAYS.find((w) => w.day === d)).filter((w) => w !== undefined).map((w) => t(w.label));
  return t('{days} at {time}', { days: names.join(' '), time });
}

// "Running", else the summary while the schedule is enabled, else "Manual start".
export function queueLine(queue: Queue): string {
  if (queue.running) return t('Running');
  return queue.schedule.enabled ? scheduleSummary(queue.schedule) : t('Manual start');
}

export const queueIcon = (queue: Queue): string =>
  (!queue.running && queue.schedule.enabled ? 'status-scheduled' : 'queue');
