// Commands of queues, their schedules and categories.

import type { Category, Queue } from '../../records/provisional';
import { invoke } from '../client';

export const upsertQueue = (queue: Queue) => invoke<Queue[]>('upsert_queue', { queue });
export const deleteQueue = (id: string) => invoke<Queue[]>('delete_queue', { id });
export const startQueue = (id: string) => invoke<null>('start_queue', { id });
export const stopQueue = (id: string) => invoke<null>('stop_queue', { id });
export const nextScheduleRuns = () => invoke<[string, string | null][]>('next_schedule_runs');
export const cancelPostAction = () => invoke<boolean>('cancel_post_action');
export const upsertCategory = (category: Category) => invoke<Category[]>('upsert_category', { category });
export const deleteCategory = (id: string) => invoke<Category[]>('delete_category', { id });
