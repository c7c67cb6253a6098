// The range a numeric setting's input sends, from the settings' bounds table (generated into
// shell/records/tables.ts): the row's min and max, or for a row with `upTo` the current value of
// that key of the same section (never below the min).

import type { SettingBounds } from '../../shell/records/tables';

export function sheetRange(bounds: SettingBounds, section: object): { min: number; max?: number } {
  const top = bounds.upTo === undefined ? bounds.max : Number((section as Record<string, unknown>)[bounds.upTo]);
  return top === null ? { min: bounds.min } : { min: bounds.min, max: Math.max(bounds.min, top) };
}
