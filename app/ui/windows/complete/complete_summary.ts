// What the completion window says about a finished download.

import type { DownloadItem } from '../../shell/records/generated';
import { formatEta, formatSize, formatSpeed, t } from '../../texts';

// Seconds from the last start to the finish, when both are known.
export function elapsedSecs(item: Pick<DownloadItem, 'lastTryAt' | 'finishedAt'>): number | null {
  if (item.finishedAt === null || item.lastTryAt === null) return null;
  return (item.finishedAt - item.lastTryAt) / 1000;
}

export const completedBytes = (item: Pick<DownloadItem, 'size' | 'downloaded'>): number => item.size ?? item.downloaded ?? 0;

// "100 MB · finished in 10s · average 10.0 MB/s", or only the size without a time above 0.
export function summaryLine(item: Pick<DownloadItem, 'lastTryAt' | 'finishedAt' | 'size' | 'downloaded'>): string {
  const bytes = completedBytes(item);
  const elapsed = elapsedSecs(item);
  const size = formatSize(bytes);
  if (elapsed === null || !(elapsed > 0)) return size;
  return `${size} · ${t('finished in {duration} · average {speed}', { duration: formatEta(elapsed), speed: formatSpeed(bytes / elapsed) })}`;
}
