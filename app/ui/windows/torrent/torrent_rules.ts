// The torrent window's rules, free of the page: the source record of the route, the file choice
// sent with the add, the folders first opened, what the window allows, and the add's arguments.

import type { addTorrent } from '../../shell/bridge/commands/adding';
import type { StartMode, TorrentInfo, TorrentSource } from '../../shell/records/generated';
import { chooseCategory, type SaveTarget } from '../../shell/add/save_target';
import { guessCategory, type TreeNode } from '../../texts';

/** A link (magnet, http or https in any case) is its own source; anything else is a path to read. */
export function routeSource(text: string): { source: TorrentSource } | { path: string } {
  return /^(magnet|https?):/i.test(text) ? { source: { type: 'url', value: text } } : { path: text };
}

/** null when every file is chosen, else the chosen indices ascending. */
export function onlyFiles(info: TorrentInfo, selection: ReadonlySet<number>): number[] | null {
  if (info.files.every((f) => selection.has(f.index))) return null;
  return [...selection].sort((a, b) => a - b);
}

export const selectedSize = (info: TorrentInfo | null, selection: ReadonlySet<number>): number =>
  info ? info.files.reduce((sum, f) => sum + (selection.has(f.index) ? f.size : 0), 0) : 0;

/** The first three top-level folders in tree order. */
export const firstExpanded = (tree: TreeNode): Set<string> =>
  new Set(tree.children.filter((n) => n.children.length > 0).slice(0, 3).map((n) => n.path));

export const canAdd = (info: TorrentInfo | null, selection: ReadonlySet<number>, adding: boolean): boolean =>
  info !== null && selection.size > 0 && !adding;

type AddTorrentArgs = Parameters<typeof addTorrent>[0];

/** The add's arguments; an empty folder field leaves the folder to the back end. */
export function addArgs(state: {
  source: TorrentSource; info: TorrentInfo; selection: ReadonlySet<number>; folder: string; category: string; mode: StartMode;
}): AddTorrentArgs {
  const args: AddTorrentArgs = {
    source: state.source,
    name: state.info.name,
    size: selectedSize(state.info, state.selection),
    onlyFiles: onlyFiles(state.info, state.selection),
    category: state.category,
    mode: state.mode,
  };
  if (state.folder.trim() !== '') args.saveDir = state.folder;
  return args;
}

type Categories = Parameters<typeof chooseCategory>[2] & Parameters<typeof guessCategory>[1];

/** The info is known: the category becomes the guess, and the folder follows it unless touched. */
export const openedTarget = (
  target: SaveTarget, info: TorrentInfo, categories: Categories, downloads: Parameters<typeof chooseCategory>[3],
): SaveTarget => chooseCategory(target, guessCategory(info.files, categories), categories, downloads);
