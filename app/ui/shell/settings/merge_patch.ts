// The settings merge of `update_settings`: an object merges into an object key by key, recursively
// (a key the target lacks is added); any other value of the patch, lists and null included,
// replaces what was there; keys not in the patch stay.

type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

const isObject = (value: unknown): value is Record<string, unknown> =>
  value !== null && typeof value === 'object' && !Array.isArray(value);

export function mergePatch<T>(target: T, patch: unknown): T {
  if (!isObject(patch) || !isObject(target)) return structuredClone(patch) as T;
  const merged: Record<string, unknown> = { ...target };
  for (const [key, value] of Object.entries(patch)) {
    merged[key] = key in merged ? mergePatch(merged[key], value) : structuredClone(value as Json);
  }
  return merged as T;
}
