// What the Add URL window does with the typed text: a model-hub repository name opens the model
// window, a torrent link the torrent window, any other acceptable address goes to `add_url`.

import { hexEncode } from '../../shell/route';
import { isDownloadLink, isTorrentLink } from '../../texts';

const REPOSITORY = /^(datasets\/)?[A-Za-z0-9][\w-]*\/[\w.-]+$/;
const FTP = /^ftps?:\/\//i;

// "owner/name" or "datasets/owner/name" on the model hub.
export const isRepositoryName = (text: string): boolean => REPOSITORY.test(text.trim());

// A repository name, a download link, or an ftp address (which may hold spaces).
export function isAcceptable(text: string): boolean {
  const address = text.trim();
  return isRepositoryName(address) || isDownloadLink(address) || FTP.test(address);
}

export type Credentials = { open: boolean; username: string; password: string };

export type NextStep =
  | { command: 'open_window'; kind: 'model' | 'torrent'; id: string }
  | { command: 'add_url'; args: { url: string; username?: string; password?: string } };

// Where the text goes next, or null when it is not acceptable. The credentials go along only
// while their row is open (empty fields as empty texts).
export function nextStep(text: string, credentials: Credentials): NextStep | null {
  const address = text.trim();
  if (!isAcceptable(address)) return null;
  if (isRepositoryName(address)) return { command: 'open_window', kind: 'model', id: hexEncode(address) };
  if (isTorrentLink(address)) return { command: 'open_window', kind: 'torrent', id: hexEncode(address) };
  const args: { url: string; username?: string; password?: string } = { url: address };
  if (credentials.open) {
    args.username = credentials.username;
    args.password = credentials.password;
  }
  return { command: 'add_url', args };
}
