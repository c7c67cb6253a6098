// Category icons and names, and the category a set of files belongs to.
import { markText, t } from '../translate';
import { fileExtension } from './file_icon';
import type { CategoryView } from './item_shapes';

/** The icons a category may show, in the order the category editor offers them. */
export const CATEGORY_ICONS = [
  'custom-folder', 'video', 'music', 'images', 'documents', 'file-pdf', 'compressed', 'programs',
  'file-exe', 'disk-image', 'file-code', 'file-font', 'torrent', 'model', 'subtitle', 'hard-drive',
  'globe', 'star', 'tag', 'other',
] as const;
export type CategoryIcon = (typeof CATEGORY_ICONS)[number];

const ICONS: ReadonlySet<string> = new Set(CATEGORY_ICONS);

/** The icon of each built-in category id. */
const BUILTIN_ICONS: Readonly<Record<string, CategoryIcon>> = {
  video: 'video', music: 'music', documents: 'documents', programs: 'programs',
  compressed: 'compressed', images: 'images', other: 'other',
};

/**
 * The stored icon when it is a listed one other than `custom-folder`; else the default of the
 * id; else `custom-folder`. The back end's own icons ("cat-music") are not listed, so the
 * built-in categories show their id's default.
 */
export function categoryIcon(category: Pick<CategoryView, 'id' | 'icon'>): CategoryIcon {
  if (category.icon !== 'custom-folder' && ICONS.has(category.icon)) return category.icon as CategoryIcon;
  return Object.prototype.hasOwnProperty.call(BUILTIN_ICONS, category.id)
    ? (BUILTIN_ICONS[category.id] as CategoryIcon)
    : 'custom-folder';
}

const BUILTIN_NAMES: ReadonlySet<string> = new Set([
  markText('Video'), markText('Music'), markText('Documents'), markText('Programs'),
  markText('Compressed'), markText('Images'), markText('Other'), markText('Main queue'),
  markText('One at a time'),
]);

/** A built-in category or queue name translated; any other name as the user wrote it. */
export function translatedName(name: string): string {
  return BUILTIN_NAMES.has(name) ? t(name) : name;
}

export interface SizedFile {
  path: string;
  size: number;
}

/**
 * The id of the first category whose extensions hold the extension of the largest file (the
 * first among equals); else `other`. The extension is its name's: a dot in a folder's name
 * does not make one.
 */
export function guessCategory(files: readonly SizedFile[], categories: readonly Pick<CategoryView, 'id' | 'extensions'>[]): string {
  let largest: SizedFile | undefined;
  for (const file of files) if (!largest || file.size > largest.size) largest = file;
  const ext = largest ? fileExtension(largest.path.split(/[\\/]/).pop() ?? '') : '';
  if (ext === '') return 'other';
  const found = categories.find((c) =>
    c.extensions.some((e) => e.replace(/^\./, '').toLowerCase() === ext));
  return found?.id ?? 'other';
}
