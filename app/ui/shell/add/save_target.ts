// Where an add window saves: the folder value with its user-set flag and the chosen category. A
// folder the user typed or picked is never changed by the window again.

import type { Category, Settings } from '../records/generated';
import { categoryFolder } from './category_folder';

export interface SaveTarget {
  folder: string;
  folderSet: boolean;
  category: string;
}

export const emptyTarget: SaveTarget = { folder: '', folderSet: false, category: '' };

// The user typed or picked a folder.
export const setFolder = (target: SaveTarget, folder: string): SaveTarget => ({ ...target, folder, folderSet: true });

// The window proposes a folder (the back end's proposal): taken unless the user set one.
export const proposeFolder = (target: SaveTarget, folder: string): SaveTarget =>
  target.folderSet ? target : { ...target, folder };

// A category is chosen: the folder follows it unless the user set the folder.
export function chooseCategory(
  target: SaveTarget,
  categoryId: string,
  categories: readonly Pick<Category, 'id' | 'name' | 'saveDir'>[],
  downloads: Pick<Settings['downloads'], 'defaultDir' | 'useCategoryFolders'> | null | undefined,
): SaveTarget {
  const folder = target.folderSet ? target.folder : categoryFolder(categoryId, target.folder, categories, downloads);
  return { ...target, category: categoryId, folder };
}
