// Download links in pasted or dropped text.

const DOWNLOAD_URL = /^(?:https?|ftps?):\/\/\S+$/i;
const TORRENT_FILE = /\.torrent(?:[?#].*)?$/;

/** A magnet link, or an address ending in ".torrent" (a query or fragment may follow). */
export function isTorrentLink(text: string): boolean {
  const s = text.trim().toLowerCase();
  return s.startsWith('magnet:?') || TORRENT_FILE.test(s);
}

/** An http, https, ftp or ftps address without white space, or a torrent link. */
export function isDownloadLink(text: string): boolean {
  return DOWNLOAD_URL.test(text.trim()) || isTorrentLink(text);
}

/** The download links of a text, each once, in order of first appearance. */
export function extractLinks(text: string): string[] {
  const seen = new Set<string>();
  for (const piece of text.split(/\s+/)) {
    if (piece === '' || piece.startsWith('#') || !isDownloadLink(piece)) continue;
    seen.add(piece);
  }
  return [...seen];
}
