// What the mini window lists: the downloads in progress (active by their live status, or queued
// and not started), by queue position, and the total speed of every live entry.

import { activeStatuses } from '../../shell/records/active';
import type { DownloadItem, JobProgress } from '../../shell/records/generated';

export const MINI_ROWS = 6;

export function inProgressIds(items: Readonly<Record<string, DownloadItem>>, progress: Readonly<Record<string, JobProgress>>): string[] {
  return Object.values(items)
    .filter((i) => !i.trashed && (activeStatuses.has(progress[i.id]?.status ?? i.status) || i.status === 'queued'))
    .sort((a, b) => a.position - b.position)
    .map((i) => i.id);
}

export const totalSpeed = (progress: Readonly<Record<string, JobProgress>>): number =>
  Object.values(progress).reduce((sum, p) => sum + (p.speed ?? 0), 0);

// The new top when the height changes and the bottom edge stays (physical px).
export const keptBottomTop = (top: number, oldHeight: number, newHeight: number): number => top + oldHeight - newHeight;
