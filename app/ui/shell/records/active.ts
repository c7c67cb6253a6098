// The item states the pages count as active: live progress is kept only for these.

import type { DownloadStatus } from './generated';

export const activeStatuses: ReadonlySet<DownloadStatus> = new Set(['connecting', 'downloading', 'retrying', 'processing']);

export const isActive = (item: { status: DownloadStatus }): boolean => activeStatuses.has(item.status);
