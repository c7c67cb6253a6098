// The route of a window: what the fragment of its address says it shows. The window kinds and
// what each route carries after the kind come from the shell's kind table (records/tables.ts).

import { windowKinds, type RouteArgument, type WindowKind } from './records/tables';

export type ToolsTab = 'convert' | 'shrink';
export type ToolsRequest = { tab: ToolsTab; [key: string]: unknown };

// The kinds whose route carries `A`.
type KindsWith<A extends RouteArgument> = { [K in WindowKind]: (typeof windowKinds)[K]['route'] extends A ? K : never }[WindowKind];

export type Route =
  | { name: KindsWith<'none'> }
  | { name: KindsWith<'id'>; id: string }
  | { name: KindsWith<'source' | 'sourceOrEmpty'>; source: string }
  | { name: KindsWith<'toolsRequest'>; request: ToolsRequest };

export type RouteName = Route['name'];

const routeArgument = (name: string): RouteArgument | undefined =>
  Object.hasOwn(windowKinds, name) ? windowKinds[name as WindowKind].route : undefined;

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
  switch (routeArgument(name)) {
    case 'none':
      return { name } as Route;
    case 'id':
      return argument ? ({ name, id: argument } as Route) : { name: 'main' };
    case 'source':
      return argument ? ({ name, source: hexDecode(argument) } as Route) : { name: 'main' };
    case 'sourceOrEmpty':
      return { name, source: hexDecode(argument) } as Route;
    case 'toolsRequest':
      return toolsRoute(rest[0], rest[1]);
    default:
      return { name: 'main' };
  }
}
