// The batch window's rules, pure: which entries the filters show, which are chosen, the names,
// the part of a name selected for renaming, the summary and the decision sent. Entries are told
// apart by their position (a batch may list one address twice); the selection and the names are
// keyed by address.

import type { BatchDecision, BatchEntry, PendingBatch, StartMode } from '../../shell/records/generated';
import { parseExtensions } from '../../main/dialogs/category/category_record';
import { fileExtension, markText, t } from '../../texts';

export type CategoryFilter = 'all' | string;

export const entryCategory = (entry: BatchEntry): string => entry.category || 'other';

// The extension filter's words: split at white space, commas and semicolons, one leading dot
// dropped, lower case, no empty words (as a category's extensions are read).
export const extensionWords = parseExtensions;

// The extension of the entry's file name, or of its address when it has no name.
export const entryExtension = (entry: BatchEntry): string => fileExtension(entry.fileName || entry.url);

// The positions of the entries the filters let through, in the batch's order.
export function shownPositions(entries: readonly BatchEntry[], category: CategoryFilter, filter: string): number[] {
  const words = extensionWords(filter);
  const out: number[] = [];
  entries.forEach((entry, at) => {
    if (category !== 'all' && entryCategory(entry) !== category) return;
    if (words.length > 0 && !words.includes(entryExtension(entry))) return;
    out.push(at);
  });
  return out;
}

export const chosenEntries = (entries: readonly BatchEntry[], selected: ReadonlySet<string>): BatchEntry[] =>
  entries.filter((entry) => selected.has(entry.url));

// The header box: all shown selected (at least one shown), some of them, or none.
export function shownState(entries: readonly BatchEntry[], shown: readonly number[], selected: ReadonlySet<string>): 'all' | 'some' | 'none' {
  const on = shown.filter((at) => selected.has(entries[at]!.url)).length;
  if (shown.length > 0 && on === shown.length) return 'all';
  return on > 0 ? 'some' : 'none';
}

// The selection with every shown entry's address added (or taken out); others stay as they were.
export function withShown(entries: readonly BatchEntry[], shown: readonly number[], selected: ReadonlySet<string>, on: boolean): Set<string> {
  const next = new Set(selected);
  for (const at of shown) {
    if (on) next.add(entries[at]!.url);
    else next.delete(entries[at]!.url);
  }
  return next;
}

export const toggled = (selected: ReadonlySet<string>, url: string): Set<string> => {
  const next = new Set(selected);
  if (!next.delete(url)) next.add(url);
  return next;
};

const lastSegment = (url: string): string => url.split('/').pop() ?? url;

// The name a row shows: the user's, else the entry's, else the end of its address.
export const shownName = (entry: BatchEntry, names: Readonly<Record<string, string>>): string =>
  names[entry.url] ?? (entry.fileName || lastSegment(entry.url));

// Where the selection of a name being renamed ends: before its extension, a ".tar" before the
// last one counting as part of it; the whole text when there is no extension or it starts the name.
export function nameSelectionEnd(name: string): number {
  const dot = name.lastIndexOf('.');
  if (dot <= 0) return name.length;
  const start = name.slice(0, dot).toLowerCase().endsWith('.tar') ? dot - 4 : dot;
  return start <= 0 ? name.length : start;
}

// The name stored when an edit ends with `text`: trimmed, or the entry's own when that is empty.
export const editedName = (entry: BatchEntry, text: string): string => text.trim() || entry.fileName;

// "{selected} of {total} · {size}": unknown sizes count as 0.
export function summary(entries: readonly BatchEntry[], selected: ReadonlySet<string>): { chosen: number; total: number; bytes: number } {
  const chosen = chosenEntries(entries, selected);
  return { chosen: chosen.length, total: entries.length, bytes: chosen.reduce((sum, entry) => sum + (entry.size ?? 0), 0) };
}

export type SentDecision = Omit<BatchDecision, 'saveDir'> & { saveDir?: string };

// The decision: the chosen addresses in the batch's order (an address listed twice once), the
// folder only when one is given, the start mode and every name the user gave.
export function batchDecision(id: string, entries: readonly BatchEntry[], selected: ReadonlySet<string>, folder: string,
  mode: StartMode, names: Readonly<Record<string, string>>): SentDecision {
  const urls = [...new Set(chosenEntries(entries, selected).map((entry) => entry.url))];
  return { id, urls, ...(folder !== '' ? { saveDir: folder } : {}), mode, names: { ...names } };
}

const CLIPBOARD_TITLE = markText('Links from clipboard');

// The window's title: the clipboard's batch in the user's language, any other as the back end
// gave it, "Download links" before the batch is known.
export function batchTitle(batch: Pick<PendingBatch, 'title'> | null): string {
  if (!batch) return t('Download links');
  return batch.title === CLIPBOARD_TITLE ? t(CLIPBOARD_TITLE) : batch.title;
}

/**
 * The batch a window holds after another copy of it came in (the `get_batch` answer, a
 * `batchUpdated` event, in either order): the newer copy, with each size the held copy knew and it
 * does not, so a late answer never takes a probed size back.
 */
export function withKnownSizes(held: PendingBatch | null, next: PendingBatch): PendingBatch {
  if (!held || held.id !== next.id) return next;
  const known = new Map(held.entries.filter((e) => e.size !== null).map((e) => [e.url, e.size]));
  if (known.size === 0) return next;
  return { ...next, entries: next.entries.map((e) => (e.size === null && known.has(e.url) ? { ...e, size: known.get(e.url)! } : e)) };
}
