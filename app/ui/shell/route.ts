// The route of a window: what the fragment of its address says it shows.

export type ToolsTab = 'convert' | 'shrink';
export type ToolsRequest = { tab: ToolsTab; [key: string]: unknown };

export type Route =
  | { name: 'main' | 'addurl' | 'mini' | 'dropzone' | 'pulse' }
  | { name: 'capture' | 'batch' | 'video' | 'complete' | 'details' | 'progress'; id: string }
  | { name: 'torrent' | 'model'; source: string }
  | { name: 'tools'; request: ToolsRequest };

export type RouteName = Route['name'];

const bare = new Set<string>(['addurl', 'mini', 'dropzone', 'pulse']);
const withId = new Set<string>(['capture', 'batch', 'video', 'complete', 'details', 'progress']);

// The lower-case hex of the text's UTF-8 bytes.
export function hexEncode(text: string): string {
  let out = '';
  for (const byte of new TextEncoder().encode(text)) out += byte.toString(16).padStart(2, '0');
  return out;
}

// The UTF-8 text of the hex digits (either case); the input itself when it is not an even-length
// run of hex digits or its bytes are not UTF-8.
export function hexDecode(hex: string): string {
  if (hex.length % 2 !== 0 || !/^[0-9a-fA-F]*$/.test(hex)) return hex;
  const bytes = new Uint8Array(hex.length / 2);
  for (let i = 0; i < bytes.length; i++) bytes[i] = parseInt(hex.slice(2 * i, 2 * i + 2), 16);
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return hex;
  }
}

// Percent-decoding that keeps a malformed escape as it is.
function percentDecode(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

function toolsRoute(second: string | undefined, third: string | undefined): Route {
  const request: ToolsRequest = { tab: second === 'shrink' ? 'shrink' : 'convert' };
  if (third === undefined) return { name: 'tools', request };
  let json: unknown;
  try {
    json = JSON.parse(hexDecode(percentDecode(third)));
  } catch {
    return { name: 'tools', request };
  }
  if (json === null || typeof json !== 'object' || Array.isArray(json)) return { name: 'tools', request };
  const fields = json as Record<string, unknown>;
  return { name: 'tools', request: { ...request, ...fields, tab: fields.tab === 'shrink' ? 'shrink' : 'convert' } };
}

// The route of a fragment (with or without its leading "#"); `main` for anything unknown.
export function parseRoute(fragment: string): Route {
  const path = fragment.replace(/^#/, '').replace(/^\/+/, '');
  const [name = '', ...rest] = path.split('/');
  const argument = percentDecode(rest.join('/'));
  if (bare.has(name)) return { name } as Route;
  if (withId.has(name)) return argument ? ({ name, id: argument } as Route) : { name: 'main' };
  switch (name) {
    case 'torrent':
      return argument ? { name, source: hexDecode(argument) } : { name: 'main' };
    case 'model':
      return { name, source: hexDecode(argument) };
    case 'tools':
      return toolsRoute(rest[0], rest[1]);
    default:
      return { name: 'main' };
  }
}
