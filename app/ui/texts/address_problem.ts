// Why a typed or captured address cannot become a download, read the way the back end reads it
// (the URL Standard, which the page's `URL` follows too): a missing scheme, a port out of range, a
// missing server name, or any other address the standard refuses.

import { t } from './translate';
import { isTorrentLink } from './links';

const SCHEME = /^[a-z][a-z\d+.-]*:\/\//i;
const DOWNLOAD_SCHEME = /^(?:https?|ftps?):\/\//i;
// The authority's host and port, after any user information.
const AUTHORITY = /^[a-z][a-z\d+.-]*:\/\/(?:[^/?#]*@)?(\[[^\]/?#]*\]|[^/?#:[]*)(?::([^/?#]*))?(?=[/?#]|$)/i;
const PORT_MAX = 65535;

/** The reason the address cannot be downloaded, translated, or null when it can (or is a magnet link). */
export function addressProblem(text: string): string | null {
  const address = text.trim();
  if (address === '') return t('Enter an address');
  if (isTorrentLink(address) && !SCHEME.test(address)) return null;
  if (!DOWNLOAD_SCHEME.test(address)) return t('The address must start with http://, https://, ftp:// or magnet:');
  const authority = AUTHORITY.exec(address);
  if (authority === null) return t('This is not a valid address.');
  const [, host = '', port] = authority;
  if (port !== undefined && port !== '' && !(/^\d+$/.test(port) && Number(port) <= PORT_MAX)) {
    return t('The port must be a number from 0 to {max}.', { max: PORT_MAX });
  }
  if (host === '') return t('The address has no server name.');
  try {
    new URL(address);
    return null;
  } catch {
    return t('This is not a valid address.');
  }
}
