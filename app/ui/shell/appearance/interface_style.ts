// The interface style, glass or classic: a per-computer choice kept in local storage under
// "vandu.uiStyle" (exactly "classic" means classic; anything else, or nothing, glass). Applying it
// keeps one of two style elements in the head (`vandu-glass`, `vandu-classic`, each made once per
// page), sets `data-ui` and, for classic, removes `data-sidebar`. Every window follows a change
// made in another through the storage event.

import glassSheet from '../../styles/glass.css?inline';
import classicSheet from '../../styles/classic.css?inline';

export type InterfaceStyle = 'glass' | 'classic';

export const uiStyleKey = 'vandu.uiStyle';

const listeners = new Set<(style: InterfaceStyle) => void>();
const elements = new Map<InterfaceStyle, HTMLStyleElement>();
let started = false;

export const readInterfaceStyle = (stored: string | null): InterfaceStyle => (stored === 'classic' ? 'classic' : 'glass');

export function getInterfaceStyle(): InterfaceStyle {
  try {
    return readInterfaceStyle(window.localStorage.getItem(uiStyleKey));
  } catch {
    return 'glass';
  }
}

function element(style: InterfaceStyle): HTMLStyleElement {
  let el = elements.get(style);
  if (!el) {
    el = document.createElement('style');
    el.id = `vandu-${style}`;
    el.textContent = style === 'glass' ? glassSheet : classicSheet;
    elements.set(style, el);
  }
  return el;
}

function apply(style: InterfaceStyle): void {
  const other = style === 'glass' ? 'classic' : 'glass';
  elements.get(other)?.remove();
  const el = element(style);
  if (el.parentNode !== document.head) document.head.appendChild(el);
  const root = document.documentElement;
  root.dataset.ui = style;
  if (style === 'classic') delete root.dataset.sidebar;
  for (const listener of [...listeners]) listener(style);
}

// Stores the style and applies it; a failing write still applies it to this page.
export function setInterfaceStyle(style: InterfaceStyle): void {
  try {
    window.localStorage.setItem(uiStyleKey, style);
  } catch {
    // This page keeps the choice.
  }
  apply(style);
}

export function subscribeInterfaceStyle(listener: (style: InterfaceStyle) => void): () => void {
  listeners.add(listener);
  return () => void listeners.delete(listener);
}

// Applies the stored style once, then again whenever another window changes it.
export function startInterfaceStyle(): void {
  if (started) return;
  started = true;
  apply(getInterfaceStyle());
  window.addEventListener('storage', (e) => {
    if (e.key === uiStyleKey || e.key === null) apply(getInterfaceStyle());
  });
}
