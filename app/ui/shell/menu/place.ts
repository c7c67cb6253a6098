// Where a floating menu goes: at the wanted point, moved left or up when it would cross the right
// or bottom edge less 8 px (a submenu flips to the left of its parent instead), never closer than
// 8 px to the top or left.

export const MENU_EDGE = 8;
export const MENU_MIN_WIDTH = 200;

export type Box = { width: number; height: number };

export function placeMenu(
  want: { x: number; y: number },
  size: Box,
  view: Box,
  // For a submenu: the left edge of its parent menu, to flip to.
  flipTo?: number,
): { x: number; y: number; flipped: boolean } {
  let x = want.x;
  let flipped = false;
  if (x + size.width > view.width - MENU_EDGE) {
    if (flipTo !== undefined) {
      x = flipTo - size.width;
      flipped = true;
    } else x = view.width - MENU_EDGE - size.width;
  }
  let y = want.y;
  if (y + size.height > view.height - MENU_EDGE) y = view.height - MENU_EDGE - size.height;
  return { x: Math.max(MENU_EDGE, x), y: Math.max(MENU_EDGE, y), flipped };
}

// The next enabled item after `from` in a direction, wrapping (from -1: the first going down, the
// last going up); -1 when there is none.
export function stepItem(enabled: readonly boolean[], from: number, step: 1 | -1): number {
  const n = enabled.length;
  const start = from < 0 ? (step === 1 ? -1 : n) : from;
  for (let k = 1; k <= n; k++) {
    const at = (((start + step * k) % n) + n) % n;
    if (enabled[at]) return at;
  }
  return -1;
}
