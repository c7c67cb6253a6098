// The layers above the page (floating menus, dialogs and sheets), newest on top. Escape goes to
// the top layer first; a window frame closes the window on Escape only when no layer is open.
// A control marked `data-own-escape` (a search field with text) takes Escape itself.

type Layer = { kind: 'menu' | 'modal'; escape: () => void };

const stack: Layer[] = [];
let installed = false;

function onKey(e: KeyboardEvent): void {
  if (e.key !== 'Escape' || e.defaultPrevented) return;
  if (e.target instanceof Element && e.target.closest('[data-own-escape]')) return;
  const top = stack[stack.length - 1];
  if (!top) return;
  e.preventDefault();
  e.stopPropagation();
  top.escape();
}

// Adds a layer; the returned function removes it.
export function pushLayer(kind: Layer['kind'], escape: () => void): () => void {
  if (!installed) {
    installed = true;
    window.addEventListener('keydown', onKey, true);
  }
  const layer: Layer = { kind, escape };
  stack.push(layer);
  return () => {
    const at = stack.indexOf(layer);
    if (at >= 0) stack.splice(at, 1);
  };
}

export const layerOpen = (kind?: Layer['kind']): boolean =>
  kind === undefined ? stack.length > 0 : stack.some((layer) => layer.kind === kind);

// Whether the layer added with this escape action is the top one.
export const isTopLayer = (escape: () => void): boolean => stack[stack.length - 1]?.escape === escape;
