import { describe, expect, test, vi } from 'vitest';
import { addToQueueMenu, moreStartOptions } from './start_menu';

const queues = [{ id: 'main', name: 'Main queue', running: false }, { id: 'night', name: 'Night', running: true }];

describe('the start menus', () => {
  test('"Add to queue" lists the queues, a running one with the running-queue icon, and starts into it', () => {
    const start = vi.fn();
    const [later, toQueue] = moreStartOptions(queues, start);
    expect(later).toMatchObject({ label: 'Download later', icon: 'clock' });
    if (toQueue?.type !== 'item' || !toQueue.submenu) throw new Error('no submenu');
    expect(toQueue.submenu.map((e) => e.type === 'item' && [e.label, e.icon])).toEqual([['Main queue', 'queue'], ['Night', 'queue-start']]);
    const night = toQueue.submenu[1]!;
    if (night.type === 'item') night.run?.();
    if (later?.type === 'item') later.run?.();
    expect(start.mock.calls).toEqual([[{ type: 'queue', queueId: 'night' }], [{ type: 'later' }]]);
  });

  test('the compact menu starts with its heading and shows plain queue icons', () => {
    const entries = addToQueueMenu(queues, () => {});
    expect(entries.map((e) => (e.type === 'item' ? e.icon : e.type))).toEqual(['heading', 'queue', 'queue']);
  });
});
