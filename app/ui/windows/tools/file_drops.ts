// Files dragged onto the tools window from other programs, as the host reports them in the window
// event "file-drop": {type: 'enter' | 'over' | 'leave'} while they are dragged, and
// {type: 'drop', paths} when they are let go.

import { onAppEvent } from '../../shell/bridge/client';

export const fileDropEvent = 'file-drop';

export interface FileDropTargets {
  setDragging: (on: boolean) => void;
  addPaths: (paths: string[]) => void;
}

// Enter and over set the drag flag, leave clears it, a drop clears it and adds the dropped paths
// when there are any. A payload of another shape changes nothing.
export function takeFileDropStep(step: unknown, to: FileDropTargets): void {
  if (typeof step !== 'object' || step === null) return;
  const { type, paths } = step as { type?: unknown; paths?: unknown };
  if (type === 'enter' || type === 'over') to.setDragging(true);
  else if (type === 'leave') to.setDragging(false);
  else if (type === 'drop') {
    to.setDragging(false);
    const dropped = Array.isArray(paths) ? paths.filter((p): p is string => typeof p === 'string' && p !== '') : [];
    if (dropped.length > 0) to.addPaths(dropped);
  }
}

// Follows the window's file drops; resolves with the function that stops following.
export function followFileDrops(to: FileDropTargets): Promise<() => void> {
  return onAppEvent<unknown>(fileDropEvent, (step) => takeFileDropStep(step, to));
}
