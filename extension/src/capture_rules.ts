// Which downloads the extension hands to Vandu, from the capture settings alone.

import type { CaptureSettings } from './protocol';

export type DownloadFacts = {
  url: string;
  filename: string; // the name the browser suggests, or empty
  mime: string; // empty when unknown
  size: number; // bytes; 0 or less when unknown
};

export type CaptureVerdict = 'capture' | 'off' | 'scheme' | 'excluded' | 'small' | 'type';

const hostOf = (url: string): string => {
  try {
    return new URL(url).hostname.toLowerCase();
  } catch {
    return '';
  }
};

// "*.example.com" and "example.com" both cover example.com and every host below it.
export function isExcludedHost(host: string, sites: readonly string[]): boolean {
  if (!host) return false;
  return sites.some((site) => {
    const base = site.trim().toLowerCase().replace(/^\*\./, '');
    return base !== '' && (host === base || host.endsWith(`.${base}`));
  });
}

// The extension of a file name in upper case, or empty ("archive.tar.gz" gives "GZ").
export function nameExtension(name: string): string {
  const last = name.split(/[\\/]/).pop() ?? '';
  const dot = last.lastIndexOf('.');
  return dot > 0 && dot < last.length - 1 ? last.slice(dot + 1).toUpperCase() : '';
}

const nameFromUrl = (url: string): string => {
  try {
    return decodeURIComponent(new URL(url).pathname.split('/').pop() ?? '');
  } catch {
    return '';
  }
};

// Capture only web addresses of a site not excluded, at least the minimum size when the size is
// known, whose name's extension or MIME type the settings list (every type when both lists are
// empty).
export function captureVerdict(facts: DownloadFacts, settings: CaptureSettings): CaptureVerdict {
  if (!settings.captureEnabled) return 'off';
  if (!/^https?:\/\//i.test(facts.url)) return 'scheme';
  if (isExcludedHost(hostOf(facts.url), settings.excludedSites)) return 'excluded';
  if (facts.size > 0 && settings.minSize > 0 && facts.size < settings.minSize) return 'small';
  if (settings.extensions.length === 0 && settings.mimeTypes.length === 0) return 'capture';
  const extension = nameExtension(facts.filename) || nameExtension(nameFromUrl(facts.url));
  if (extension && settings.extensions.includes(extension)) return 'capture';
  const mime = facts.mime.split(';')[0]!.trim().toLowerCase();
  if (mime && settings.mimeTypes.includes(mime)) return 'capture';
  return 'type';
}

// Whether the modifiers of a click hold the bypass key.
export function holdsBypassKey(key: CaptureSettings['bypassKey'], mods: { alt: boolean; ctrl: boolean; shift: boolean }): boolean {
  return key === 'alt' ? mods.alt : key === 'ctrl' ? mods.ctrl : key === 'shift' ? mods.shift : false;
}

// The kind of a response from its address and MIME type: a stream manifest, a media file, or none.
export function mediaKind(url: string, mime: string): 'hls' | 'dash' | 'direct' | null {
  const type = mime.split(';')[0]!.trim().toLowerCase();
  let path = '';
  try {
    path = new URL(url).pathname.toLowerCase();
  } catch {
    return null;
  }
  if (type === 'application/vnd.apple.mpegurl' || type === 'application/x-mpegurl' || type === 'audio/mpegurl' || path.endsWith('.m3u8')) return 'hls';
  if (type === 'application/dash+xml' || path.endsWith('.mpd')) return 'dash';
  if ((type.startsWith('video/') || type.startsWith('audio/')) && type !== 'video/mp2t' && !path.endsWith('.ts') && !path.endsWith('.m4s')) return 'direct';
  return null;
}
