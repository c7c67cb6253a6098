// The item menu (context menu, "More actions", the context-menu key) for a list of ids.

import type { DownloadItem } from '../../shell/records/generated';
import type { ItemData } from '../../shell/stores/item_data';
import type { MenuEntry, UiStore } from '../../shell/stores/ui_store';
import { canPause, canResume, t, translatedName } from '../../texts';
import type { ItemActions } from './item_actions';
import { convertMenuEntries } from './convert_menu';

const separator: MenuEntry = { type: 'separator' };

export function itemMenuEntries(
  ids: readonly string[],
  data: Pick<ItemData, 'items' | 'queues'>,
  actions: ItemActions,
  ui: Pick<UiStore, 'openDialog'>,
): MenuEntry[] {
  const items = ids.map((id) => data.items[id]).filter((item): item is DownloadItem => item !== undefined);
  if (items.length === 0) return [];
  const chosen = items.map((item) => item.id);
  const item = (label: string, run: () => unknown, more: Partial<Extract<MenuEntry, { type: 'item' }>> = {}): MenuEntry =>
    ({ type: 'item', label, run: () => void run(), ...more });

  if (items.every((i) => i.trashed)) {
    return [
      item(t('Restore'), () => actions.restore(chosen), { icon: 'restore' }),
      separator,
      item(t('Delete permanently…'), () => ui.openDialog({ kind: 'delete', ids: chosen, trash: true }), { danger: true, kbd: 'Del', icon: 'trash' }),
    ];
  }

  const single = items.length === 1 ? items[0]! : null;
  const inQueue = items.some((i) => i.queueId !== null);
  const queueEntries: MenuEntry[] = [
    ...data.queues.map((q) => item(translatedName(q.name), () => actions.moveToQueue(chosen, q.id),
      { checked: items.every((i) => i.queueId === q.id) })),
    separator,
    item(t('Remove from queue'), () => actions.moveToQueue(chosen, null), { disabled: !inQueue }),
  ];
  return [
    item(t('Open'), () => actions.open(single!.id), { kbd: 'Enter', icon: 'open', disabled: single?.status !== 'completed' }),
    item(t('Show in folder'), () => actions.reveal(single!.id), { icon: 'folder', disabled: !single }),
    ...(single ? convertMenuEntries(single) : []),
    separator,
    item(t('Resume'), () => actions.resume(chosen), { icon: 'play', disabled: !items.some((i) => canResume(i.status) || i.status === 'queued') }),
    item(t('Pause'), () => actions.pause(chosen), { icon: 'pause', kbd: 'Space', disabled: !items.some((i) => canPause(i.status)) }),
    item(t('Redownload'), () => actions.redownload(single!.id), { icon: 'redo', disabled: !single }),
    item(t('Refresh download address…'), () => ui.openDialog({ kind: 'refreshUrl', id: single!.id }),
      { icon: 'link', disabled: !single || single.status === 'completed' }),
    item(t('Speed limit…'), () => ui.openDialog({ kind: 'speedLimit', ids: chosen }), { icon: 'gauge' }),
    separator,
    item(t('Move to folder…'), () => actions.moveToFolder(chosen), { icon: 'folder-move' }),
    { type: 'item', label: t('Move to queue'), icon: 'queue', submenu: queueEntries },
    item(t('Move up in queue'), () => actions.moveInQueue(chosen, -1), { icon: 'arrow-up', disabled: !inQueue }),
    item(t('Move down in queue'), () => actions.moveInQueue(chosen, 1), { icon: 'arrow-down', disabled: !inQueue }),
    separator,
    item(items.length > 1 ? t('Copy links') : t('Copy link'), () => actions.copyLinks(chosen), { icon: 'copy', kbd: 'Ctrl+C' }),
    item(t('Details'), () => actions.details(single!.id), { icon: 'info', disabled: !single }),
    item(t('Properties…'), () => ui.openDialog({ kind: 'properties', id: single!.id }), { icon: 'edit', kbd: 'F2', disabled: !single }),
    separator,
    item(t('Delete'), () => actions.requestDelete(chosen), { icon: 'trash', kbd: 'Del', danger: true }),
    item(t('Delete with files…'), () => actions.requestDelete(chosen, true), { icon: 'trash', danger: true }),
  ];
}
