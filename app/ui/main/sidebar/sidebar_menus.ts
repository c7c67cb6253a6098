// The sidebar's context menus. Each takes its record afresh from the store when it opens (none
// opens for a record that has gone); the results of the queue and category commands are not used:
// the lists change through "categoriesChanged" and "queuesChanged". A deleted grabber project
// leaves the store's project list to a fresh `grabber_projects`.

import * as commands from '../../shell/bridge/commands';
import { openGrabberSheet } from '../actions/open_views';
import { refreshProjects } from '../grabber/grabber_actions';
import { windowGrabberDeps } from '../grabber/grabber_deps';
import { itemStore } from '../../shell/stores/item_store';
import { toastOnError } from '../../shell/stores/toast_store';
import { uiStore, type MenuEntry } from '../../shell/stores/ui_store';
import { t } from '../../texts';

const run = (pending: () => Promise<unknown>, title?: string) => () => void toastOnError(pending(), title);

export function categoryMenu(id: string): MenuEntry[] | null {
  const category = itemStore.getState().categories.find((c) => c.id === id);
  if (!category) return null;
  return [
    { type: 'item', label: t('Edit category…'), icon: 'edit', run: () => uiStore.getState().openDialog({ kind: 'category', category }) },
    { type: 'item', label: t('Open folder'), icon: 'folder-open', disabled: !category.saveDir,
      run: run(() => commands.openPath(category.saveDir ?? '')) },
    { type: 'separator' },
    { type: 'item', label: t('Delete category'), danger: true, disabled: category.builtin,
      run: run(() => commands.deleteCategory(category.id), t('Could not delete the category')) },
  ];
}

export function queueMenu(id: string): MenuEntry[] | null {
  const queue = itemStore.getState().queues.find((q) => q.id === id);
  if (!queue) return null;
  return [
    queue.running
      ? { type: 'item', label: t('Stop queue'), icon: 'queue-stop', run: run(() => commands.stopQueue(queue.id)) }
      : { type: 'item', label: t('Start queue'), icon: 'queue-start', run: run(() => commands.startQueue(queue.id)) },
    { type: 'item', label: t('Edit schedule…'), icon: 'calendar',
      run: () => uiStore.getState().openSheet({ kind: 'scheduler', queueId: queue.id }) },
    { type: 'separator' },
    { type: 'item', label: t('Delete queue'), danger: true, disabled: queue.builtin,
      run: run(() => commands.deleteQueue(queue.id), t('Could not delete the queue')) },
  ];
}

export function grabberProjectMenu(id: string): MenuEntry[] | null {
  const project = itemStore.getState().grabberProjects.find((p) => p.id === id);
  if (!project) return null;
  return [
    { type: 'item', label: t('Open project…'), icon: 'grabber', run: () => openGrabberSheet(project.id) },
    { type: 'separator' },
    { type: 'item', label: t('Delete project'), danger: true, run: () => void deleteProject(project.id) },
  ];
}

async function deleteProject(id: string): Promise<void> {
  const deleted = await toastOnError(commands.deleteGrabberProject(id).then(() => true));
  if (deleted) await refreshProjects(windowGrabberDeps);
}

export function trashMenu(trashCount: number): MenuEntry[] {
  return [
    { type: 'item', label: t('Empty trash'), icon: 'trash', danger: true, disabled: trashCount === 0,
      run: run(() => commands.emptyTrash(), t('Could not empty the trash')) },
  ];
}
