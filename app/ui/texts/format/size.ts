// Sizes and speeds, in steps of 1024 with the units B, KB, MB, GB, TB. In a right-to-left
// language each value is a left-to-right isolate, so that "10.0 MB" does not show as "MB 10.0".

import { currentLanguage, isRightToLeft } from '../languages';
import { isolate, withoutIsolates } from './bidi';

const UNITS = ['B', 'KB', 'MB', 'GB', 'TB'] as const;
export const NO_VALUE = '—';

const inLineOrder = (text: string) => (isRightToLeft(currentLanguage()) ? isolate(text) : text);

function sizeText(bytes: number, decimals: number): string {
  if (Math.abs(bytes) < 1024) return `${Math.round(bytes)} B`;
  let value = bytes;
  let unit = 0;
  while (Math.abs(value) >= 1024 && unit < UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  const digits = Math.abs(value) >= 100 ? 0 : decimals;
  return `${value.toFixed(digits)} ${UNITS[unit]}`;
}

/** "1023 B", "1.0 KB", "100 KB", "1.5 MB"; "—" when there is no finite value. */
export function formatSize(bytes: number | null | undefined, decimals = 1): string {
  if (bytes === null || bytes === undefined || !Number.isFinite(bytes)) return NO_VALUE;
  return inLineOrder(sizeText(bytes, decimals));
}

/** A size per second ("1.5 MB/s", with `decimals` below 100 of a unit); "—" for 0 or no value. */
export function formatSpeed(bytesPerSecond: number | null | undefined, decimals = 1): string {
  if (!bytesPerSecond) return NO_VALUE;
  return inLineOrder(`${sizeText(bytesPerSecond, decimals)}/s`);
}

const SIZE_TEXT = /^(\d+(?:\.\d+)?)\s*([kmg])?(?:i?b)?(?:\/s)?$/i;
const MULTIPLIER: Readonly<Record<string, number>> = { k: 1024, m: 1024 ** 2, g: 1024 ** 3 };

/** "500k" → 512000, "2M" → 2097152, "1.5 MB/s" → 1572864; anything else → 0. */
export function parseSize(text: string): number {
  const match = SIZE_TEXT.exec(withoutIsolates(text).trim());
  if (!match) return 0;
  const unit = match[2]?.toLowerCase();
  return Math.round(Number(match[1]) * (unit ? (MULTIPLIER[unit] ?? 1) : 1));
}
