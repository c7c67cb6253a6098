// The details pane's height while its top edge is dragged.

export const PANE_MIN_HEIGHT = 150;
// The list and the chrome keep this much of the window.
const WINDOW_KEEPS = 320;
const LEAST_MAX_HEIGHT = 180;

// The start height less the pointer's movement down, between 150 px and the window height less
// 320 px (at least 180).
export function draggedPaneHeight(startHeight: number, movedDown: number, windowHeight: number): number {
  const most = Math.max(LEAST_MAX_HEIGHT, windowHeight - WINDOW_KEEPS);
  return Math.min(most, Math.max(PANE_MIN_HEIGHT, startHeight - movedDown));
}
