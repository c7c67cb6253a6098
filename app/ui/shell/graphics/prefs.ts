// The graphics preferences of this computer, kept in local storage under "vandu.gfx.v1" and shared
// by every window. A stored object is laid over the defaults key by key; a key of the wrong kind,
// unreadable JSON or unreadable storage gives the default.

export type Quality = 'auto' | 'high' | 'balanced' | 'performance' | 'saver';

export type GraphicsPrefs = {
  quality: Quality;
  autoAdjust: boolean;
  batteryIntegration: boolean;
  blur: number;
  reflection: number;
  animation: number;
};

export const gfxKey = 'vandu.gfx.v1';

export const INTENSITY_MAX = 1.5;

export const DEFAULT_PREFS: Readonly<GraphicsPrefs> = {
  quality: 'auto', autoAdjust: true, batteryIntegration: true, blur: 1, reflection: 1, animation: 1,
};

const QUALITIES: readonly Quality[] = ['auto', 'high', 'balanced', 'performance', 'saver'];

const intensity = (value: unknown, fallback: number): number =>
  typeof value === 'number' && Number.isFinite(value) ? Math.min(INTENSITY_MAX, Math.max(0, value)) : fallback;

// The preferences of a stored text (null: nothing stored).
export function parsePrefs(text: string | null): GraphicsPrefs {
  if (text === null) return { ...DEFAULT_PREFS };
  let stored: unknown;
  try {
    stored = JSON.parse(text);
  } catch {
    return { ...DEFAULT_PREFS };
  }
  return overPrefs(DEFAULT_PREFS, stored && typeof stored === 'object' ? (stored as Record<string, unknown>) : {});
}

// `change` laid over `prefs`, each key only when it holds a value of its kind.
export function overPrefs(prefs: Readonly<GraphicsPrefs>, change: Record<string, unknown>): GraphicsPrefs {
  const flag = (key: 'autoAdjust' | 'batteryIntegration') => (typeof change[key] === 'boolean' ? (change[key] as boolean) : prefs[key]);
  return {
    quality: QUALITIES.includes(change.quality as Quality) ? (change.quality as Quality) : prefs.quality,
    autoAdjust: flag('autoAdjust'),
    batteryIntegration: flag('batteryIntegration'),
    blur: intensity(change.blur, prefs.blur),
    reflection: intensity(change.reflection, prefs.reflection),
    animation: intensity(change.animation, prefs.animation),
  };
}

export const isDefaultPrefs = (prefs: Readonly<GraphicsPrefs>): boolean =>
  (Object.keys(DEFAULT_PREFS) as (keyof GraphicsPrefs)[]).every((key) => prefs[key] === DEFAULT_PREFS[key]);

export function loadPrefs(): GraphicsPrefs {
  try {
    return parsePrefs(window.localStorage.getItem(gfxKey));
  } catch {
    return { ...DEFAULT_PREFS };
  }
}

// A refused write still leaves the choice in force on this page.
export function storePrefs(prefs: Readonly<GraphicsPrefs>): void {
  try {
    window.localStorage.setItem(gfxKey, JSON.stringify(prefs));
  } catch {
    // This page keeps the choice.
  }
}
