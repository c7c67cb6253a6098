// The item actions of the main window: one shared object the toolbar, the item menu, the table and
// the shortcuts call. Each command is wrapped in `toastOnError` with its title; the store is left
// as it is, since the changes arrive as core events.

import type { StoreApi } from 'zustand';
import * as commands from '../../shell/bridge/commands';
import { clipboardWrite } from '../../shell/clipboard';
import { pickFolder } from '../../shell/pickers';
import type { DownloadItem } from '../../shell/records/generated';
import { itemStore, type ItemStore } from '../../shell/stores/item_store';
import { toast, toastOnError } from '../../shell/stores/toast_store';
import { uiStore, type UiStore } from '../../shell/stores/ui_store';
import { hexEncode } from '../../shell/route';
import { canPause, canResume, isTorrentLink, t } from '../../texts';

export interface ActionDeps {
  items: StoreApi<ItemStore>;
  ui: StoreApi<UiStore>;
  pickFolder: (defaultPath: string | null) => Promise<string | null>;
  clipboardWrite: (text: string) => Promise<boolean>;
}

const resumable = (item: DownloadItem) => canResume(item.status) || item.status === 'queued';
const pausable = (item: DownloadItem) => canPause(item.status);

// A setting read defensively: a window may hold a partial tree.
const setting = (settings: ItemStore['settings'], section: string, key: string): unknown =>
  ((settings as unknown as Record<string, Record<string, unknown> | undefined> | null)?.[section])?.[key];

export function createItemActions(deps: ActionDeps) {
  const known = (ids: readonly string[]): DownloadItem[] => {
    const { items } = deps.items.getState();
    return ids.map((id) => items[id]).filter((item): item is DownloadItem => item !== undefined);
  };
  const idsOf = (items: DownloadItem[]) => items.map((item) => item.id);

  const actions = {
    resume: async (ids: readonly string[]) => {
      const chosen = idsOf(known(ids).filter(resumable));
      if (chosen.length) await toastOnError(commands.startItems(chosen), t('Could not resume'));
    },
    pause: async (ids: readonly string[]) => {
      const chosen = idsOf(known(ids).filter(pausable));
      if (chosen.length) await toastOnError(commands.pauseItems(chosen), t('Could not pause'));
    },
    toggle: (ids: readonly string[]) => (known(ids).some(pausable) ? actions.pause(ids) : actions.resume(ids)),
    pauseAll: async () => {
      await toastOnError(commands.pauseAll(), t('Could not stop downloads'));
    },
    requestDelete: async (ids: readonly string[], withFiles = false) => {
      if (ids.length === 0) return;
      const { settings, view } = deps.items.getState();
      const trash = view.kind === 'trash';
      if (setting(settings, 'general', 'confirmDelete') === true || withFiles || trash) {
        deps.ui.getState().openDialog({ kind: 'delete', ids: [...ids], trash, withFiles });
        return;
      }
      await actions.delete(ids, false, setting(settings, 'general', 'useTrash') === false);
    },
    delete: async (ids: readonly string[], deleteFiles: boolean, permanent: boolean) => {
      await toastOnError(commands.deleteItems([...ids], deleteFiles, permanent), t('Could not delete'));
      deps.items.getState().select([], null);
    },
    restore: async (ids: readonly string[]) => {
      const unfinished = known(ids).filter((item) => item.status !== 'completed').length;
      try {
        await commands.restoreItems([...ids]);
      } catch (error) {
        await toastOnError(Promise.reject(error), t('Could not restore'));
        return;
      }
      toast(ids.length > 1 ? t('{count} downloads restored', { count: ids.length }) : t('Download restored'), {
        kind: 'success', ms: 3500, ...(unfinished > 0 ? { body: t('Press Resume to continue where it stopped.') } : {}),
      });
    },
    open: async (id: string) => {
      await toastOnError(commands.openItem(id), t('Could not open the file'));
    },
    reveal: async (id: string) => {
      await toastOnError(commands.revealItem(id), t('Could not open the folder'));
    },
    details: async (id: string) => {
      await toastOnError(commands.openDetails(id), t('Could not open details'));
    },
    redownload: async (id: string) => {
      await toastOnError(commands.redownload(id), t('Could not restart the download'));
    },
    copyLinks: async (ids: readonly string[]) => {
      const urls = known(ids).map((item) => item.url);
      if (urls.length === 0) return;
      if (await deps.clipboardWrite(urls.join('\n'))) {
        toast(urls.length > 1 ? t('{count} links copied', { count: urls.length }) : t('Link copied'), { kind: 'success', ms: 2200 });
      }
    },
    moveToFolder: async (ids: readonly string[]) => {
      const first = known(ids)[0];
      const dir = await deps.pickFolder(first?.saveDir ?? null);
      if (dir === null) return;
      const result = await toastOnError(commands.moveToFolder([...ids], dir), t('Could not move the downloads'));
      if (!result) return;
      const [moved, kept] = result;
      if (kept > 0) {
        toast(t('{moved} moved, {kept} stayed', { moved, kept }), {
          ms: 6000, body: t('Running and partly downloaded downloads, and torrents, stay in their folder.'),
        });
      } else {
        toast(moved > 1 ? t('{count} downloads moved', { count: moved }) : t('Download moved'), { kind: 'success', ms: 2200 });
      }
    },
    moveToQueue: async (ids: readonly string[], queueId: string | null) => {
      await toastOnError(commands.assignToQueue([...ids], queueId), t('Could not move to queue'));
    },
    moveInQueue: async (ids: readonly string[], delta: -1 | 1) => {
      await toastOnError(commands.moveInQueue([...ids], delta), t('Could not reorder'));
    },
    activate: (id: string) => {
      const item = deps.items.getState().items[id];
      if (!item) return Promise.resolve();
      return item.status === 'completed' ? actions.open(id) : actions.details(id);
    },
    addUrl: async (text: string): Promise<boolean> => {
      const link = text.trim();
      if (isTorrentLink(link)) {
        return (await toastOnError(commands.openWindow('torrent', hexEncode(link)).then(() => true), t('Could not open the torrent'))) === true;
      }
      return (await toastOnError(commands.addUrl({ url: link }).then(() => true), t('Could not add the address'))) === true;
    },
    openAddUrl: async () => {
      await toastOnError(commands.openWindow('addurl'), t('Could not open Add URL'));
    },
    toggleLimiter: async () => {
      const on = await toastOnError(commands.toggleSpeedLimiter(), t('Could not toggle the speed limiter'));
      if (on === undefined) return;
      toast(on ? t('Speed limiter on') : t('Speed limiter off'), { ms: 1800 });
    },
    toggleMini: async () => {
      await toastOnError(commands.toggleMini(), t('Could not open the mini window'));
    },
  };
  return actions;
}

export type ItemActions = ReturnType<typeof createItemActions>;

// The main window's actions.
export const itemActions: ItemActions = createItemActions({ items: itemStore, ui: uiStore, pickFolder, clipboardWrite });
