// Whether this window is drawn in software (a software GL, or a view that does not composite):
// the graphics store marks the root with `gfx-software`, and every frame there is a repaint on
// the CPU.

export const drawnInSoftware = (): boolean =>
  typeof document !== 'undefined' && document.documentElement.classList.contains('gfx-software');

/**
 * Where the window is drawn in software, it applies at most one progress event in this time, as a
 * GTK download manager refreshes its list (`stores/progress_pace.ts`).
 */
export const SOFTWARE_REFRESH_MS = 1000;
