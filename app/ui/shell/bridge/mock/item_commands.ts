// The mock's item commands, each followed by the events the real back end sends.

import type { DownloadItem } from '../../records/generated';
import { activeStatuses, busyStatuses } from '../../records/active';
import type { MockState } from './state';

export type Args = Record<string, unknown>;
export type CommandTable = Record<string, (args: Args) => unknown>;

// Runs a change of a command whose result is null.
const done = (change: () => void): null => {
  change();
  return null;
};

const ids = (args: Args): string[] => (Array.isArray(args.ids) ? args.ids.filter((id): id is string => typeof id === 'string') : []);

export function itemCommands(s: MockState): CommandTable {
  const start = (item: DownloadItem) => {
    if (item.status !== 'completed' && !activeStatuses.has(item.status)) {
      s.update(item.id, { status: 'downloading', error: null, lastTryAt: Date.now() });
    }
  };
  const pause = (item: DownloadItem) => {
    if (busyStatuses.has(item.status)) s.update(item.id, { status: 'paused' });
  };
  return {
    start_items: (a) => done(() => ids(a).forEach((id) => start(s.item(id)))),
    pause_items: (a) => done(() => ids(a).forEach((id) => pause(s.item(id)))),
    pause_all: () => done(() => [...s.items.values()].forEach(pause)),
    resume_all: () => done(() => [...s.items.values()].filter((i) => i.status === 'paused').forEach(start)),
    // Every file of the mock has a desktop trash (a test answers otherwise).
    items_without_trash: () => [],
    delete_items: (a) => {
      if (a.permanent) s.remove(ids(a));
      else for (const id of ids(a)) s.update(id, { trashed: true, status: s.item(id).status === 'completed' ? 'completed' : 'paused' });
      return null;
    },
    restore_items: (a) => done(() => ids(a).forEach((id) => s.update(id, { trashed: false }))),
    empty_trash: () => done(() => s.remove([...s.items.values()].filter((i) => i.trashed).map((i) => i.id))),
    remove_completed: () =>
      done(() => s.remove([...s.items.values()].filter((i) => i.status === 'completed' && !i.trashed).map((i) => i.id))),
    redownload: (a) => {
      s.item(a.id);
      s.update(a.id as string, { status: 'downloading', downloaded: 0, error: null, finishedAt: null });
      return null;
    },
    update_item: (a) => {
      const item = s.item(a.id, `unknown item: ${String(a.id)}`);
      // The login is stored with the request, not in the item view.
      const { username: _user, password: _password, ...patch } = (a.patch ?? {}) as Partial<DownloadItem> & { username?: string; password?: string };
      if (activeStatuses.has(item.status) && (patch.fileName !== undefined || patch.saveDir !== undefined)) {
        throw 'Pause the download before renaming or moving it';
      }
      return s.update(item.id, patch);
    },
    item_details: (a) => {
      const item = typeof a.id === 'string' ? s.items.get(a.id) : undefined;
      return item ? { item, segments: [], progress: null, speedHistory: [], torrent: null } : null;
    },
    assign_to_queue: (a) => {
      const queueId = typeof a.queueId === 'string' ? a.queueId : null;
      for (const id of ids(a)) {
        const last = Math.max(0, ...[...s.items.values()].filter((i) => i.queueId === queueId).map((i) => i.position));
        s.update(id, { queueId, position: last + 1 });
      }
      return null;
    },
    move_in_queue: (a) => {
      const moved = ids(a);
      if (!moved.length) return null;
      const queueId = s.item(moved[0]).queueId;
      const order = [...s.items.values()].filter((i) => i.queueId === queueId).sort((x, y) => x.position - y.position).map((i) => i.id);
      const first = order.indexOf(moved[0]);
      const rest = order.filter((id) => !moved.includes(id));
      const at = Math.min(Math.max(first + Number(a.delta ?? 0), 0), rest.length);
      rest.splice(at, 0, ...moved.filter((id) => order.includes(id)));
      rest.forEach((id, index) => {
        if (s.item(id).position !== index + 1) s.update(id, { position: index + 1 });
      });
      return null;
    },
    move_to_folder: (a) => {
      let moved = 0;
      let kept = 0;
      for (const id of ids(a)) {
        if (activeStatuses.has(s.item(id).status)) kept++;
        else {
          s.update(id, { saveDir: String(a.dir) });
          moved++;
        }
      }
      return [moved, kept];
    },
  };
}
