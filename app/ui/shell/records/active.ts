// The item status groups as the pages read them: the item status table's groups (generated.ts),
// never restated here. Live progress is kept only for the active statuses.

import { ItemStatusGroups, type DownloadStatus } from './generated';

export const activeStatuses: ReadonlySet<DownloadStatus> = new Set(ItemStatusGroups.active);
// Active or waiting for a place (queued).
export const busyStatuses: ReadonlySet<DownloadStatus> = new Set(ItemStatusGroups.busy);
// What a start or a queue takes: idle, paused and failed items.
export const startableStatuses: ReadonlySet<DownloadStatus> = new Set(ItemStatusGroups.startable);

export const isActive = (item: { status: DownloadStatus }): boolean => activeStatuses.has(item.status);
