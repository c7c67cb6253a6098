// Commands of queues, their schedules and categories.

import type { Category, Queue } from '../../records/generated';
import { call } from '../client';

export const upsertQueue = (queue: Queue) => call('upsert_queue', { queue });
export const deleteQueue = (id: string) => call('delete_queue', { id });
export const startQueue = (id: string) => call('start_queue', { id });
export const stopQueue = (id: string) => call('stop_queue', { id });
export const nextScheduleRuns = () => call('next_schedule_runs');
export const wakeTimersAllowed = () => call('wake_timers_allowed');
export const cancelPostAction = () => call('cancel_post_action');
export const upsertCategory = (category: Category) => call('upsert_category', { category });
export const deleteCategory = (id: string) => call('delete_category', { id });
