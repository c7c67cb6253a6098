// The tools window's remembered choices under one local-storage key; a failing write is ignored.

const KEY = 'nuvex.tools';

export interface RememberedChoices {
  quality?: string;
  preset?: string;
  customMb?: number;
}

export function readChoices(storage: Pick<Storage, 'getItem'> = localStorage): RememberedChoices {
  try {
    const value: unknown = JSON.parse(storage.getItem(KEY) ?? '{}');
    if (value === null || typeof value !== 'object' || Array.isArray(value)) return {};
    const v = value as Record<string, unknown>;
    const out: RememberedChoices = {};
    if (typeof v.quality === 'string') out.quality = v.quality;
    if (typeof v.preset === 'string') out.preset = v.preset;
    if (typeof v.customMb === 'number' && Number.isFinite(v.customMb)) out.customMb = v.customMb;
    return out;
  } catch {
    return {};
  }
}

/** Merges one choice into the stored object. */
export function rememberChoice(patch: RememberedChoices, storage: Pick<Storage, 'getItem' | 'setItem'> = localStorage): void {
  try {
    storage.setItem(KEY, JSON.stringify({ ...readChoices(storage), ...patch }));
  } catch {
    // Storage full or refused: the choice is simply not remembered.
  }
}
