// The queue the toolbar's queue buttons act on: the shown queue in a queue view, else `main`,
// else the first queue.

import type { Queue } from '../../shell/records/generated';
import type { ListView } from '../../shell/stores/item_data';

export function toolbarQueue(view: ListView, queues: readonly Queue[]): Queue | undefined {
  if (view.kind === 'queue') {
    const shown = queues.find((q) => q.id === view.id);
    if (shown) return shown;
  }
  return queues.find((q) => q.id === 'main') ?? queues[0];
}
