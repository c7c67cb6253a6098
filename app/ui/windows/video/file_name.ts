// The file name the video window proposes: the settings' template filled with the title and the
// page's video id, then made a safe file name.

const SHORT_HOST = 'youtu.be';
const WATCH_HOSTS = new Set(['youtube.com', 'music.youtube.com']);
const ID_HOLDERS = new Set(['shorts', 'live', 'embed']);

function siteHost(hostname: string): string {
  let host = hostname.toLowerCase();
  while (host.startsWith('www.')) host = host.slice(4);
  while (host.startsWith('m.')) host = host.slice(2);
  return host;
}

/**
 * The video id of an address on the one video site the capture code knows: its short link's first
 * path segment, else the query value `v`, else the segment after `shorts`, `live` or `embed`.
 * Empty for any other address.
 */
export function pageVideoId(address: string): string {
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return '';
  }
  const host = siteHost(url.hostname);
  const segments = url.pathname.split('/').slice(1);
  if (host === SHORT_HOST) return segments[0] ?? '';
  if (!WATCH_HOSTS.has(host)) return '';
  const v = url.searchParams.get('v');
  if (v !== null) return v;
  return ID_HOLDERS.has(segments[0] ?? '') && segments.length > 1 ? segments[1]! : '';
}

// The template with "%(title)s" and "%(id)s" filled in and every other placeholder left out; the
// values are put in as they are (a title holding "%(" stays whole).
function fillTemplate(template: string, title: string, id: string): string {
  let out = '';
  let at = 0;
  for (;;) {
    const open = template.indexOf('%(', at);
    if (open < 0) break;
    out += template.slice(at, open);
    const close = template.indexOf(')s', open + 2);
    if (close < 0) {
      at = open;
      break;
    }
    const name = template.slice(open + 2, close);
    if (name === 'title') out += title;
    else if (name === 'id') out += id;
    at = close + 2;
  }
  return out + template.slice(at);
}

// Characters no file name may hold, each made "_".
const UNSAFE = /[<>:"|?*\u0000-\u001f]/g;

/** The proposed file name, without its extension: "download" when nothing usable is left. */
export function proposedFileName(template: string, title: string, pageUrl: string): string {
  let shape = template.trim();
  if (shape.endsWith('.%(ext)s')) shape = shape.slice(0, -8);
  let name = title;
  if (shape !== '') {
    const filled = fillTemplate(shape, title, pageVideoId(pageUrl))
      .replaceAll('[]', '').replaceAll('()', '').replaceAll('{}', '')
      .replace(/\s+/g, ' ')
      .replace(/^[-_\s]+|[-_\s]+$/g, '');
    name = filled === '' ? title : filled;
  }
  const base = name.slice(Math.max(name.lastIndexOf('/'), name.lastIndexOf('\\')) + 1);
  const safe = base.replace(UNSAFE, '_').trim().replace(/[. ]+$/, '');
  return safe === '' ? 'download' : safe;
}
