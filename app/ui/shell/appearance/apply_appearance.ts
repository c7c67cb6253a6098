// The root element's appearance from the settings: `data-theme`, `data-accent`, `data-density`
// and the classes `no-blur`, `reduce-motion` and `window-material`. Run by the item store at start
// and after every settings change, and again when the system's colour scheme or motion wish
// changes.

import type { Appearance, Settings } from '../records/generated';

// The system's wish of a media query; false when the engine does not know the query.
export function systemPrefers(query: string): boolean {
  try {
    const list = window.matchMedia?.(query);
    return list ? list.matches && list.media !== 'not all' : false;
  } catch {
    return false;
  }
}

// Dark when the system prefers a dark scheme, or when that cannot be asked.
const systemDark = (): boolean => {
  try {
    const dark = window.matchMedia?.('(prefers-color-scheme: dark)');
    return !dark || dark.media === 'not all' || dark.matches;
  } catch {
    return true;
  }
};

export type RootAppearance = {
  theme: 'dark' | 'light';
  accent: 'graphite' | 'nuvex';
  density: 'comfortable' | 'compact';
  noBlur: boolean;
  reduceMotion: boolean;
  windowMaterial: boolean;
};

// What the root element shows for the appearance settings and the system's wishes. `quiet` is the
// graphics side's wish for stillness (the saver level, or animation at most 5 %): it reduces motion
// unless motion is `full`. `backdrop` false: the program's view draws no backdrop filters.
export function rootAppearance(a: Partial<Appearance> | undefined, nativeMaterial: boolean,
  system: { dark: boolean; reducedMotion: boolean; quiet?: boolean; backdrop?: boolean }): RootAppearance {
  const theme = a?.theme === 'dark' || a?.theme === 'light' ? a.theme : system.dark ? 'dark' : 'light';
  const motion = a?.motion ?? 'system';
  return {
    theme,
    accent: a?.accent === 'graphite' ? 'graphite' : 'nuvex',
    density: a?.density === 'compact' ? 'compact' : 'comfortable',
    // A view that cannot draw backdrop filters (no compositing) gets the near-opaque tints, so
    // sheets and menus never let the list show through unblurred.
    noBlur: a?.reduceTransparency === true || system.backdrop === false,
    reduceMotion: motion === 'reduced' || (motion !== 'full' && system.quiet === true) || (motion === 'system' && system.reducedMotion),
    windowMaterial: a?.windowMaterial === true && nativeMaterial,
  };
}

let last: { settings: Settings | null; nativeMaterial: boolean } | null = null;
let following = false;
let graphicsQuiet = false;

// The graphics level asks for stillness, or no longer does: the last settings apply again.
export function setGraphicsQuiet(quiet: boolean): void {
  if (quiet === graphicsQuiet) return;
  graphicsQuiet = quiet;
  if (last) applyAppearance(last.settings, last.nativeMaterial);
}

export function applyAppearance(settings: Settings | null, nativeMaterial: boolean): void {
  last = { settings, nativeMaterial };
  followSystem();
  const look = rootAppearance(settings?.appearance, nativeMaterial, {
    dark: systemDark(),
    reducedMotion: systemPrefers('(prefers-reduced-motion: reduce)'),
    quiet: graphicsQuiet,
    backdrop: window.__VANDU__?.backdrop !== false,
  });
  const root = document.documentElement;
  root.dataset.theme = look.theme;
  root.dataset.accent = look.accent;
  root.dataset.density = look.density;
  root.classList.toggle('no-blur', look.noBlur);
  root.classList.toggle('reduce-motion', look.reduceMotion);
  root.classList.toggle('window-material', look.windowMaterial);
}

// A change of the system's colour scheme or motion wish applies the last settings again.
function followSystem(): void {
  if (following || typeof window.matchMedia !== 'function') return;
  following = true;
  const again = () => {
    if (last) applyAppearance(last.settings, last.nativeMaterial);
  };
  for (const query of ['(prefers-color-scheme: dark)', '(prefers-reduced-motion: reduce)']) {
    try {
      window.matchMedia(query).addEventListener?.('change', again);
    } catch {
      // An engine without the query has nothing to follow.
    }
  }
}
