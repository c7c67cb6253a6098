// The rules of the capture window's "What’s inside" section, free of the page: when it is shown,
// the tree and its visible rows, the lone-folder chain opened at first, each entry's state and
// progress, and the sentence for each failure.

import { zipCode, type ZipCode } from '../../shell/bridge/error_codes';
import type { PendingCapture, ZipEntry, ZipProgress } from '../../shell/records/generated';
import { buildFileTree, type TreeNode } from '../../texts/file_tree';
import { markText } from '../../texts/translate';

/** An entry of at least this many bytes shows a bar and can be stopped. */
export const LARGE_ENTRY = 4 * 1024 * 1024;
/** Each row's estimated height, and the rows kept drawn beyond the visible ones on each side. */
export const ROW_HEIGHT = 28;
export const ROW_OVERSCAN = 8;

const ZIP_TYPES = new Set(['application/zip', 'application/x-zip-compressed', 'application/x-zip']);

/** A resumable HTTP download whose name ends in ".zip" or whose type is a ZIP type. */
export function isPeekableZip(capture: PendingCapture | null): boolean {
  if (!capture || capture.kind !== 'http' || capture.resumable !== true) return false;
  const mime = capture.mime?.split(';')[0]?.trim().toLowerCase() ?? '';
  return capture.fileName.toLowerCase().endsWith('.zip') || ZIP_TYPES.has(mime);
}

export const zipTree = (entries: readonly ZipEntry[]): TreeNode =>
  buildFileTree(entries.map((e) => ({ index: e.index, path: e.path, size: e.size })));

/** From the root down, while a node has exactly one child and that child is a folder: its path. */
export function loneFolderChain(root: TreeNode): string[] {
  const chain: string[] = [];
  let node = root;
  while (node.children.length === 1 && node.children[0]!.children.length > 0) {
    node = node.children[0]!;
    chain.push(node.path);
  }
  return chain;
}

export type VisibleRow = { node: TreeNode; depth: number };

/** Depth first in the tree's order, into a folder only when it is expanded. */
export function visibleRows(root: TreeNode, expanded: ReadonlySet<string>): VisibleRow[] {
  const rows: VisibleRow[] = [];
  const walk = (node: TreeNode, depth: number) => {
    for (const child of node.children) {
      rows.push({ node: child, depth });
      if (child.children.length > 0 && expanded.has(child.path)) walk(child, depth + 1);
    }
  };
  walk(root, 0);
  return rows;
}

export const unpackedTotal = (entries: readonly ZipEntry[]): number => entries.reduce((sum, e) => sum + e.size, 0);

export const rowIndent = (depth: number): number => 8 + 16 * depth;

export type EntryState =
  | { kind: 'saving'; done: number }
  | { kind: 'saved'; path: string }
  | { kind: 'failed'; error: string };

/** Bytes written over the entry's size, at most 1; null (unknown) for a size of 0. */
export function savingProgress(done: number, size: number): number | null {
  return size === 0 ? null : Math.min(1, done / size);
}

/** The states after a zipProgress: only an entry of this capture that is saving moves. */
export function withProgress(
  states: ReadonlyMap<number, EntryState>, captureId: string, event: ZipProgress,
): ReadonlyMap<number, EntryState> {
  if (event.captureId !== captureId) return states;
  const state = states.get(event.index);
  if (state?.kind !== 'saving') return states;
  const next = new Map(states);
  next.set(event.index, { kind: 'saving', done: event.done });
  return next;
}

/** The states after an extraction's end: saved, back to idle on "zip:cancelled", else failed. */
export function withOutcome(
  states: ReadonlyMap<number, EntryState>, index: number, outcome: { path: string } | { error: string },
): ReadonlyMap<number, EntryState> {
  const next = new Map(states);
  if ('path' in outcome) next.set(index, { kind: 'saved', path: outcome.path });
  else if (outcome.error === 'zip:cancelled') next.delete(index);
  else next.set(index, { kind: 'failed', error: outcome.error });
  return next;
}

const GENERAL_TEXTS: Partial<Record<ZipCode, string>> = {
  protected: markText('The server didn’t let Vandu in. The download may need the browser’s sign-in.'),
  changed: markText('The file on the server has changed. Close this window and add the download again.'),
  network: markText('Couldn’t reach the server. Check the connection and try again.'),
};
const FALLBACK_TEXT = markText('The server didn’t answer as expected. Try again later.');

const LIST_TEXTS: Partial<Record<ZipCode, string>> = {
  noRanges: markText("This file's contents can't be previewed before downloading."),
  notZip: markText('This doesn’t look like a ZIP archive, so there’s no list of files to show.'),
  split: markText('This archive is split into parts, and its list of files isn’t in this one.'),
  tooBig: markText('This archive holds too many files to list here.'),
  damaged: markText('The archive’s list of files is damaged.'),
};

const EXTRACT_TEXTS: Partial<Record<ZipCode, string>> = {
  damaged: markText('The file came out damaged, so it wasn’t kept.'),
  disk: markText('Couldn’t save the file in this folder.'),
  threat: markText('Your antivirus found a threat in this file, so it wasn’t kept.'),
};

const keyFor = (specific: Partial<Record<ZipCode, string>>, error: string): string => {
  const code = zipCode(error);
  return (code && (specific[code] ?? GENERAL_TEXTS[code])) || FALLBACK_TEXT;
};

/** The English key of the note for a failed listing. */
export const listErrorKey = (error: string): string => keyFor(LIST_TEXTS, error);
/** The English key of the line under a file whose extraction failed. */
export const extractErrorKey = (error: string): string => keyFor(EXTRACT_TEXTS, error);
