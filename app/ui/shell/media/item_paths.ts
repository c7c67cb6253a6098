// Which downloads can be handed to the media tools, and by which path.

import type { DownloadItem } from '../records/generated';
import type { ItemData } from '../stores/item_data';
import { savedPath } from '../../texts';
import { kindOfFileName } from './kinds';

type ConvertibleFields = Pick<DownloadItem, 'status' | 'trashed' | 'saveDir' | 'fileName'>;

/** The file's full path when it is a finished picture, sound or video outside the trash. */
export function convertibleItemPath(item: ConvertibleFields | null | undefined): string | null {
  if (!item || item.status !== 'completed' || item.trashed || kindOfFileName(item.fileName) === 'other') return null;
  return savedPath(item.saveDir, item.fileName);
}

/** The paths of the selected items when every one of them is convertible; else none. */
export function selectedConvertiblePaths(data: Pick<ItemData, 'items' | 'selection'>): string[] {
  const paths = data.selection.map((id) => convertibleItemPath(data.items[id]));
  return paths.length > 0 && paths.every((path) => path !== null) ? (paths as string[]) : [];
}
