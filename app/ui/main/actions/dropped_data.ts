// What a drop on the main window (or on the drop zone) adds: every .torrent file among the files,
// then the links of the dropped link list, else of the plain text.

import * as commands from '../../shell/bridge/commands';
import type { Category, TorrentSource } from '../../shell/records/generated';
import { toast, toastOnError } from '../../shell/stores/toast_store';
import { extractLinks, guessCategory, t, toBase64 } from '../../texts';

/** The parts of a drop the handler reads. */
export interface DroppedData {
  files: readonly File[];
  uriList: string;
  text: string;
}

export function droppedDataOf(transfer: DataTransfer): DroppedData {
  return { files: Array.from(transfer.files), uriList: transfer.getData('text/uri-list'), text: transfer.getData('text/plain') };
}

/** Whether a drag carries something the window takes: links, text or files. */
export function dragCarriesDownloads(types: readonly string[]): boolean {
  return types.includes('text/uri-list') || types.includes('text/plain') || types.includes('Files');
}

export interface DropDeps {
  categories: () => readonly Category[];
  addUrl: (text: string) => Promise<boolean>;
}

const isTorrentFile = (file: File) => file.name.toLowerCase().endsWith('.torrent');

// The links of a link list: one a line, comment lines (starting with "#") skipped.
const uriListText = (list: string) => list.split(/\r?\n/).filter((line) => !line.startsWith('#')).join('\n');

async function addTorrentFile(file: File, deps: DropDeps): Promise<void> {
  let source: TorrentSource;
  try {
    source = { type: 'file', value: toBase64(new Uint8Array(await file.arrayBuffer())) };
  } catch (error) {
    await toastOnError(Promise.reject(error), t('Could not read {name}', { name: file.name }));
    return;
  }
  const info = await toastOnError(commands.inspectTorrent(source), t('Could not read {name}', { name: file.name }));
  if (!info) return;
  const args = { source, name: info.name, size: info.totalSize, category: guessCategory(info.files, deps.categories()) };
  const added = await toastOnError(commands.addTorrent(args), t('Could not add the torrent'));
  if (added !== undefined) toast(t('Torrent added'), { kind: 'success', body: info.name });
}

export async function handleDroppedData(data: DroppedData, deps: DropDeps): Promise<void> {
  const torrents = data.files.filter(isTorrentFile);
  for (const file of torrents) await addTorrentFile(file, deps);
  const fromList = extractLinks(uriListText(data.uriList));
  const links = fromList.length > 0 ? fromList : extractLinks(data.text);
  if (links.length === 1) {
    await deps.addUrl(links[0]!);
  } else if (links.length > 1) {
    await toastOnError(commands.batchFromText(links.join('\n')), t('Could not add the links'));
  } else if (torrents.length === 0 && (data.text.trim() !== '' || data.uriList.trim() !== '')) {
    toast(t('Nothing to download'), { kind: 'error', body: t('The dropped text contains no http(s), ftp or magnet address.') });
  }
}
