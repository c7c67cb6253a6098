// The pure steps of the settings inputs: what a typed text becomes when it is committed, and
// the text a stored value shows.

import { formatSize, parseSize } from '../../texts';

export type Range = { min: number; max: number };

export const clamp = (value: number, { min, max }: Range): number => Math.min(max, Math.max(min, value));

/** What a number field keeps while typing: its digits only. */
export const digitsOnly = (text: string): string => text.replace(/\D+/g, '');

/** The committed number of a typed text: its whole number (0 when empty), clamped to the range. */
export function committedNumber(text: string, range: Range): number {
  const value = Math.round(Number(digitsOnly(text) || '0'));
  return clamp(Number.isFinite(value) ? value : range.max, range);
}

/** A byte rate as the speed field shows it: "1.5 MB/s", or nothing for 0 (unlimited). */
export const speedText = (bytesPerSecond: number): string => (bytesPerSecond > 0 ? `${formatSize(bytesPerSecond)}/s` : '');

/** The byte rate a typed speed means: 0 for an empty text or one that is no size. */
export const committedSpeed = (text: string): number => (text.trim() === '' ? 0 : parseSize(text));

/** A list as the list field shows it. */
export const listText = (list: readonly string[] | null | undefined): string => (list ?? []).join(', ');

/** The pieces of a typed list: split at commas and line breaks, trimmed, empty pieces dropped. */
export const parseList = (text: string): string[] =>
  text.split(/[,\r\n]/).map((piece) => piece.trim()).filter((piece) => piece !== '');

/** Whether two lists differ in their comma-joined form. */
export const listsDiffer = (a: readonly string[], b: readonly string[] | null | undefined): boolean =>
  a.join(',') !== (b ?? []).join(',');
