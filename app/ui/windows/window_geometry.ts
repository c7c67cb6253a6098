// The floating windows' reads and moves of their own native window: outer size and position in
// physical px, the scale factor, and a new logical size or physical position. A failed read gives
// null (scale 1), a failed move is ignored.

import { invoke } from '../shell/bridge/client';
import { windowCommands } from '../shell/bridge/host_commands';

export type Size = { width: number; height: number };
export type Position = { x: number; y: number };

export const outerSize = (): Promise<Size | null> => invoke<Size>(windowCommands.outerSize).catch(() => null);
export const outerPosition = (): Promise<Position | null> => invoke<Position>(windowCommands.outerPosition).catch(() => null);
export const scaleFactor = (): Promise<number> =>
  invoke<unknown>(windowCommands.scaleFactor).then((v) => (typeof v === 'number' && v > 0 ? v : 1), () => 1);
export const setSize = (size: Size): Promise<void> => invoke(windowCommands.setSize, size).then(() => undefined, () => undefined);
export const setPosition = (at: Position): Promise<void> =>
  invoke(windowCommands.setPosition, at).then(() => undefined, () => undefined);
