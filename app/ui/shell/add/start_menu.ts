// The menus of the start buttons: the full variant's "More start options" and the compact
// variant's "Add to queue".

import type { Queue, StartMode } from '../records/generated';
import type { MenuEntry } from '../stores/ui_store';
import { t, translatedName } from '../../texts';

type Start = (mode: StartMode) => void;

const queueEntry = (queue: Pick<Queue, 'id' | 'name' | 'running'>, start: Start, markRunning: boolean): MenuEntry => ({
  type: 'item', label: translatedName(queue.name), icon: markRunning && queue.running ? 'queue-start' : 'queue',
  run: () => start({ type: 'queue', queueId: queue.id }),
});

// "Download later", then "Add to queue" with one entry per queue (a running one with its icon).
export function moreStartOptions(queues: readonly Pick<Queue, 'id' | 'name' | 'running'>[], start: Start): MenuEntry[] {
  return [
    { type: 'item', label: t('Download later'), icon: 'clock', run: () => start({ type: 'later' }) },
    { type: 'item', label: t('Add to queue'), icon: 'queue', submenu: queues.map((q) => queueEntry(q, start, true)) },
  ];
}

// A heading "Add to queue", then one entry per queue.
export function addToQueueMenu(queues: readonly Pick<Queue, 'id' | 'name' | 'running'>[], start: Start): MenuEntry[] {
  return [{ type: 'heading', label: t('Add to queue') }, ...queues.map((q) => queueEntry(q, start, false))];
}
