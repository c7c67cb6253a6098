// The mock's live progress: every 250 ms each active item moves on and one `progress` event
// carries them all; an item that reaches its size completes as a real download would.

import type { JobProgress } from '../../records/generated';
import { activeStatuses } from '../../records/active';
import type { MockState } from './state';

export const tickMs = 250;
const bytesPerSecond = 4_194_304;

export function tick(s: MockState): void {
  const progress: JobProgress[] = [];
  for (const item of [...s.items.values()]) {
    if (!activeStatuses.has(item.status) || item.trashed) continue;
    const size = item.size ?? Number.MAX_SAFE_INTEGER;
    const downloaded = Math.min(size, item.downloaded + (bytesPerSecond * tickMs) / 1000);
    if (downloaded >= size) {
      const done = s.update(item.id, { status: 'completed', downloaded, finishedAt: Date.now() });
      s.send({ type: 'completed', payload: done });
      continue;
    }
    s.items.set(item.id, { ...item, downloaded });
    progress.push({
      id: item.id, status: item.status, downloaded, size: item.size, speed: bytesPerSecond,
      etaSecs: item.size === null ? null : Math.ceil((size - downloaded) / bytesPerSecond), connections: item.connections,
      detail: null,
    });
  }
  if (progress.length) s.send({ type: 'progress', payload: progress });
}
