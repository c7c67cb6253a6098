// Commands of the downloads in the list.

import type { DownloadItem } from '../../records/provisional';
import { invoke } from '../client';

type Ids = readonly string[];

export const startItems = (ids: Ids) => invoke<null>('start_items', { ids });
export const pauseItems = (ids: Ids) => invoke<null>('pause_items', { ids });
export const pauseAll = () => invoke<null>('pause_all');
export const resumeAll = () => invoke<null>('resume_all');
export const deleteItems = (ids: Ids, deleteFiles: boolean, permanent: boolean) =>
  invoke<null>('delete_items', { ids, deleteFiles, permanent });
export const restoreItems = (ids: Ids) => invoke<null>('restore_items', { ids });
export const emptyTrash = () => invoke<null>('empty_trash');
export const removeCompleted = () => invoke<null>('remove_completed');
export const redownload = (id: string) => invoke<null>('redownload', { id });
export const updateItem = (id: string, patch: object) => invoke<DownloadItem>('update_item', { id, patch });
export const itemDetails = (id: string) => invoke<unknown>('item_details', { id });
export const openItem = (id: string) => invoke<null>('open_item', { id });
export const revealItem = (id: string) => invoke<null>('reveal_item', { id });
export const startFileDrag = (id: string) => invoke<null>('start_file_drag', { id });
export const extractItem = (id: string) => invoke<null>('extract_item', { id });
export const assignToQueue = (ids: Ids, queueId: string | null) => invoke<null>('assign_to_queue', { ids, queueId });
export const moveToFolder = (ids: Ids, dir: string) => invoke<[number, number]>('move_to_folder', { ids, dir });
export const moveInQueue = (ids: Ids, delta: number) => invoke<null>('move_in_queue', { ids, delta });
export const openPath = (path: string) => invoke<null>('open_path', { path });
export const openFile = (path: string) => invoke<null>('open_file', { path });
export const revealPath = (path: string) => invoke<null>('reveal_path', { path });
