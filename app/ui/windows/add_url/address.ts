// What the Add URL window does with the typed text: a model-hub repository name opens the model
// window, a torrent link the torrent window, any other acceptable address goes to `add_url`.

import { hexEncode } from '../../shell/route';
import { addressProblem, isDownloadLink, isTorrentLink, t } from '../../texts';

const REPOSITORY = /^(datasets\/)?[A-Za-z0-9][\w-]*\/[\w.-]+$/;
const FTP = /^ftps?:\/\//i;

// "owner/name" or "datasets/owner/name" on the model hub.
export const isRepositoryName = (text: string): boolean => REPOSITORY.test(text.trim());

// Why the text cannot go on, translated; null while it is empty or acceptable: a repository name,
// or a download link or an ftp address (which may hold spaces) that reads as a valid address.
export function addressReason(text: string): string | null {
  const address = text.trim();
  if (address === '' || isRepositoryName(address)) return null;
  const problem = addressProblem(address);
  if (problem !== null) return problem;
  return isDownloadLink(address) || FTP.test(address) ? null : t('This is not a valid address.');
}

export const isAcceptable = (text: string): boolean => text.trim() !== '' && addressReason(text) === null;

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
