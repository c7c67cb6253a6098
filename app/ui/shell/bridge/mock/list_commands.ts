// The mock's commands of queues, categories, settings and the application, with their events.

import type { Category, Queue } from '../../records/generated';
import type { CommandTable } from './item_commands';
import { mergePatch } from '../../settings/merge_patch';
import type { MockState } from './state';

const isObject = (value: unknown): value is Record<string, unknown> =>
  value !== null && typeof value === 'object' && !Array.isArray(value);

const byPosition = <T extends { position: number }>(list: T[]) => [...list].sort((a, b) => a.position - b.position);

export function listCommands(s: MockState): CommandTable {
  const queuesChanged = () => {
    s.send({ type: 'queuesChanged', payload: s.queues });
    return structuredClone(s.queues);
  };
  const categoriesChanged = () => {
    s.send({ type: 'categoriesChanged', payload: s.categories });
    return structuredClone(s.categories);
  };
  const setRunning = (id: unknown, running: boolean) => {
    s.queues = s.queues.map((q) => (q.id === id ? { ...q, running } : q));
    queuesChanged();
    return null;
  };
  const applySettings = (patch: unknown) => {
    if (!isObject(patch)) throw 'invalid settings';
    s.settings = mergePatch(s.settings, patch);
    s.send({ type: 'settingsChanged', payload: s.settings });
    return structuredClone(s.settings);
  };
  return {
    bootstrap: () => s.snapshot(),
    native_material: () => false,
    main_window_starts_visible: () => true,
    app_run_id: () => 1,
    account_profile: () => ({ signedIn: false }),
    set_ui_language: () => null,
    remove_deleted_files: () => null,
    set_autostart: () => null,
    check_update: () => null,
    // A copy without a feed, as a fresh back end answers.
    update_config: () => ({ canInstall: false, channel: 'stable', current: '1.0.9', devFeed: '', history: [], lastError: null, stableFeed: '' }),
    list_updates: () => {
      throw 'No update feed is configured for this channel (Settings \u203a Updates).';
    },
    grabber_projects: () => structuredClone(s.grabberProjects),
    update_settings: (a) => applySettings(a.patch),
    toggle_speed_limiter: () => {
      const downloads = (s.settings.downloads ?? {}) as { speedLimiterEnabled?: boolean };
      const enabled = !downloads.speedLimiterEnabled;
      applySettings({ downloads: { speedLimiterEnabled: enabled } });
      return enabled;
    },
    upsert_queue: (a) => {
      const queue = { ...(a.queue as Queue) };
      if (!queue.id) {
        queue.id = crypto.randomUUID();
        queue.position = s.queues.length;
      }
      queue.maxConcurrent = Math.min(Math.max(queue.maxConcurrent || 1, 1), 32);
      const old = s.queues.find((q) => q.id === queue.id);
      s.queues = old
        ? s.queues.map((q) => (q.id === queue.id ? { ...queue, builtin: old.builtin, running: old.running } : q))
        : [...s.queues, { ...queue, builtin: false, running: false }];
      return queuesChanged();
    },
    delete_queue: (a) => {
      const queue = s.queues.find((q) => q.id === a.id);
      if (queue?.builtin) throw 'The main queue cannot be deleted';
      s.queues = s.queues.filter((q) => q.id !== a.id);
      for (const item of s.items.values()) if (item.queueId === a.id) s.update(item.id, { queueId: null });
      return queuesChanged();
    },
    start_queue: (a) => {
      const waiting = [...s.items.values()].filter(
        (i) => i.queueId === a.id && !i.trashed && (i.status === 'idle' || i.status === 'paused'),
      );
      if (!waiting.length) {
        // As the back end: the reply is null, the queue stays stopped and its end is announced.
        const queue = s.queues.find((q) => q.id === a.id);
        if (queue) s.send({ type: 'queueFinished', payload: { queue_id: queue.id, name: queue.name } });
        return setRunning(a.id, false);
      }
      for (const item of waiting) s.update(item.id, { status: 'downloading' });
      return setRunning(a.id, true);
    },
    stop_queue: (a) => setRunning(a.id, false),
    wake_timers_allowed: () => true,
    next_schedule_runs: () => s.queues.map((q) => [q.id, null]),
    cancel_post_action: () => false,
    upsert_category: (a) => {
      const category = { ...(a.category as Category) };
      if (!category.id) {
        category.id = crypto.randomUUID();
        category.position = s.categories.length + 100;
        category.icon ||= 'cat-custom';
      }
      category.extensions = category.extensions.map((e) => e.replace(/^\.+/, '').toLowerCase()).filter(Boolean);
      const known = s.categories.some((c) => c.id === category.id);
      s.categories = byPosition(known ? s.categories.map((c) => (c.id === category.id ? category : c)) : [...s.categories, category]);
      return categoriesChanged();
    },
    delete_category: (a) => {
      const category = s.categories.find((c) => c.id === a.id);
      if (category?.builtin) throw 'Built-in categories cannot be deleted';
      s.categories = s.categories.filter((c) => c.id !== a.id);
      for (const item of s.items.values()) if (item.category === a.id) s.items.set(item.id, { ...item, category: 'other' });
      return categoriesChanged();
    },
  };
}
