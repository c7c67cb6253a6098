// Saving settings: one nested partial patch per change through `update_settings`, its answer
// applied to the window's store. A window has one call out at a time; patches made meanwhile are
// merged (objects key by key, lists replace) into the next call. An answer is not applied when a
// `settingsChanged` was applied after its call went out: that event is newer, and this window's
// own change sends a later one still.

import type { StoreApi } from 'zustand';
import { exposeForTests } from '../bridge/client';
import { updateSettings } from '../bridge/commands';
import type { JsonObject, Settings } from '../records/generated';
import { itemStore, type ItemStore } from '../stores/item_store';
import { toastOnError } from '../stores/toast_store';
import { mergePatch } from './merge_patch';

type Answer = Settings | undefined;

export function createSettingsSaver(store: StoreApi<ItemStore>) {
  let sending = false;
  let next: JsonObject | null = null;
  let waiting: ((answer: Answer) => void)[] = [];

  const send = async () => {
    sending = true;
    while (next) {
      const patch = next;
      const answered = waiting;
      next = null;
      waiting = [];
      const seen = store.getState().settingsVersion;
      const settings = await toastOnError(updateSettings(patch), 'Could not save settings');
      if (settings !== undefined && store.getState().settingsVersion === seen) store.getState().applySettings(settings);
      for (const resolve of answered) resolve(settings);
    }
    sending = false;
  };

  // The settings the call that carried this patch returned, or nothing when it failed.
  return (patch: JsonObject): Promise<Answer> => {
    next = next ? mergePatch(next, patch) : structuredClone(patch);
    const answer = new Promise<Answer>((resolve) => waiting.push(resolve));
    if (!sending) void send();
    return answer;
  };
}

export const saveSettings = createSettingsSaver(itemStore);
exposeForTests('__vanduSaveSettings', saveSettings);
