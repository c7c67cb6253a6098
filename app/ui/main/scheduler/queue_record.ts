// A queue's record as the scheduler edits it: a new queue, a deep copy, and whether a working copy
// differs from the stored queue (every field but `running`, the schedule and its finish action
// compared field by field).

import type { PostAction, Queue, Schedule } from '../../shell/records/generated';

// `q-` and the time in milliseconds since the epoch in base 36.
export const newQueueId = (nowMs: number): string => `q-${Math.floor(nowMs).toString(36)}`;

export function newQueue(nowMs: number, position: number, name: string): Queue {
  return {
    id: newQueueId(nowMs),
    name,
    maxConcurrent: 2,
    speedLimit: 0,
    position,
    builtin: false,
    running: false,
    schedule: {
      enabled: false, startTime: '01:00', stopTime: null, days: [], onceDate: null,
      retryFailed: true, onComplete: { type: 'none' }, wake: false,
    },
  };
}

export const copyQueue = (queue: Queue): Queue => structuredClone(queue);

const commandOf = (action: PostAction): string | null => (action.type === 'command' ? action.value : null);

const sameSchedule = (a: Schedule, b: Schedule): boolean =>
  a.enabled === b.enabled && a.startTime === b.startTime && a.stopTime === b.stopTime
  && a.days.length === b.days.length && a.days.every((day, i) => day === b.days[i])
  && a.onceDate === b.onceDate && a.retryFailed === b.retryFailed && a.wake === b.wake
  && a.onComplete.type === b.onComplete.type && commandOf(a.onComplete) === commandOf(b.onComplete);

// A copy with no stored queue is always dirty.
export function isDirty(copy: Queue, stored: Queue | undefined): boolean {
  if (!stored) return true;
  return copy.id !== stored.id || copy.name !== stored.name || copy.maxConcurrent !== stored.maxConcurrent
    || copy.speedLimit !== stored.speedLimit || copy.position !== stored.position || copy.builtin !== stored.builtin
    || !sameSchedule(copy.schedule, stored.schedule);
}
