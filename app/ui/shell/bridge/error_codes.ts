// The machine-readable error texts some views turn into their own messages.

export { errorText } from './reply';

export const zipCodes = [
  'noRanges', 'notZip', 'split', 'tooBig', 'protected', 'changed', 'server', 'network', 'damaged', 'disk', 'threat',
  'unsupported', 'cancelled',
] as const;
export type ZipCode = (typeof zipCodes)[number];

export const hfCodes = ['notFound', 'needsToken', 'badToken', 'gated', 'rateLimited', 'network', 'server'] as const;
export type HfCode = (typeof hfCodes)[number];

function wholeCode<T extends string>(prefix: string, codes: readonly T[], text: string): T | null {
  if (!text.startsWith(prefix)) return null;
  const code = text.slice(prefix.length);
  return (codes as readonly string[]).includes(code) ? (code as T) : null;
}

// The ZIP code the whole text names ("zip:notZip" gives notZip), else null.
export const zipCode = (text: string): ZipCode | null => wholeCode('zip:', zipCodes, text);

// The user's own cancellation of a ZIP listing or extraction: no failure to show.
export const isZipCancelled = (text: string): boolean => text === 'zip:cancelled';

// The model hub code the whole text names ("hf:gated" gives gated), else null.
export const hfCode = (text: string): HfCode | null => wholeCode('hf:', hfCodes, text);

// How many running downloads keep an update from installing, when the text says so anywhere.
export function activeDownloads(text: string): number | null {
  const found = /ACTIVE_DOWNLOADS:(\d+)/.exec(text);
  return found ? Number(found[1]) : null;
}
