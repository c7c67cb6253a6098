// The category record the editor saves: the id made from the name (unique among the categories
// there are), the extensions from the typed text, the icon kept when the user left the default.

import type { Category } from '../../../shell/records/generated';
import { categoryIcon } from '../../../texts';

export interface CategoryForm {
  name: string;
  icon: string;
  extensions: string;
  folder: string;
}

// The name in lower case, every run of other characters than a-z and 0-9 one hyphen; when that is
// empty, "cat-" and the time; then "-2", "-3" … while a category already has that id.
export function categoryId(name: string, taken: readonly string[], nowMs: number): string {
  const base = name.trim().toLowerCase().replace(/[^a-z0-9]+/g, '-') || `cat-${nowMs}`;
  const used = new Set(taken);
  if (!used.has(base)) return base;
  let n = 2;
  while (used.has(`${base}-${n}`)) n += 1;
  return `${base}-${n}`;
}

// Split at runs of white space, commas and semicolons; one leading dot off; lower case.
export const parseExtensions = (text: string): string[] =>
  text.split(/[\s,;]+/).map((part) => part.replace(/^\./, '').toLowerCase()).filter(Boolean);

export const initialForm = (category: Category | undefined): CategoryForm => ({
  name: category?.name ?? '',
  icon: category ? categoryIcon(category) : 'custom-folder',
  extensions: category?.extensions.join(' ') ?? '',
  folder: category?.saveDir ?? '',
});

export function categoryRecord(form: CategoryForm, editing: Category | undefined, categories: readonly Category[], nowMs: number): Category {
  const folder = form.folder.trim();
  const icon = editing && form.icon === categoryIcon({ id: editing.id, icon: '' }) ? editing.icon : form.icon;
  return {
    id: editing?.id ?? categoryId(form.name, categories.map((c) => c.id), nowMs),
    name: form.name.trim(),
    icon,
    extensions: parseExtensions(form.extensions),
    saveDir: folder === '' ? null : folder,
    builtin: editing?.builtin ?? false,
    position: editing?.position ?? categories.length,
  };
}
