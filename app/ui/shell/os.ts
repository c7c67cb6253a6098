// The operating system the page runs on, from the web view's user agent (WebKitGTK's says Linux
// or X11): `mac`, `windows` or `linux`.

export type Os = 'mac' | 'windows' | 'linux';

export function osOf(userAgent: string): Os {
  if (/Mac OS X|Macintosh/i.test(userAgent)) return 'mac';
  if (/Windows/i.test(userAgent)) return 'windows';
  return 'linux';
}

export const currentOs: Os = typeof navigator === 'undefined' ? 'linux' : osOf(navigator.userAgent);
export const onMac: boolean = currentOs === 'mac';
