// Commands of the downloads in the list.

import { call, type Args } from '../client';
import type { ItemPatch } from '../../records/generated';

export const startItems = (ids: string[]) => call('start_items', { ids });
export const pauseItems = (ids: string[]) => call('pause_items', { ids });
export const pauseAll = () => call('pause_all');
export const resumeAll = () => call('resume_all');
export const deleteItems = (ids: string[], deleteFiles: boolean, permanent: boolean) =>
  call('delete_items', { ids, deleteFiles, permanent });
export const itemsWithoutTrash = (ids: string[]) => call('items_without_trash', { ids });
export const restoreItems = (ids: string[]) => call('restore_items', { ids });
export const emptyTrash = () => call('empty_trash');
export const removeCompleted = () => call('remove_completed');
export const redownload = (id: string) => call('redownload', { id });
// The patch is read by the back end itself, so the command table knows it only as an object.
export const updateItem = (id: string, patch: ItemPatch) => call('update_item', { id, patch: patch as Args<'update_item'>['patch'] });
export const itemDetails = (id: string) => call('item_details', { id });
export const openItem = (id: string) => call('open_item', { id });
export const revealItem = (id: string) => call('reveal_item', { id });
export const startFileDrag = (id: string) => call('start_file_drag', { id });
export const extractItem = (id: string) => call('extract_item', { id });
export const assignToQueue = (ids: string[], queueId: string | null) => call('assign_to_queue', { ids, queueId });
export const moveToFolder = (ids: string[], dir: string) => call('move_to_folder', { ids, dir });
export const moveInQueue = (ids: string[], delta: number) => call('move_in_queue', { ids, delta });
export const openPath = (path: string) => call('open_path', { path });
export const openFile = (path: string) => call('open_file', { path });
export const revealPath = (path: string) => call('reveal_path', { path });
