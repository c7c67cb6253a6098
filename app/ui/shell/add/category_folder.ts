// The folder that goes with a category in the add windows.

import type { Category, Settings } from '../records/generated';

type Folders = Pick<Settings['downloads'], 'defaultDir' | 'useCategoryFolders'>;

// The category's own folder; else, before the settings are loaded, the current value; else the
// default folder when category folders are off or the category is unknown; else the default
// folder (trailing forward slashes removed) joined with the category's stored name, by a
// backslash when the default folder holds one and a forward slash otherwise.
export function categoryFolder(
  categoryId: string,
  current: string,
  categories: readonly Pick<Category, 'id' | 'name' | 'saveDir'>[],
  downloads: Folders | null | undefined,
): string {
  const category = categories.find((c) => c.id === categoryId);
  if (category?.saveDir) return category.saveDir;
  if (!downloads) return current;
  if (!downloads.useCategoryFolders || !category) return downloads.defaultDir;
  const base = downloads.defaultDir.replace(/\/+$/, '');
  const separator = downloads.defaultDir.includes('\\') ? '\\' : '/';
  return `${base}${separator}${category.name}`;
}
