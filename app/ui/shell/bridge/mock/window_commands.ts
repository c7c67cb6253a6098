// The mock's own window: one outer size and position (physical px at the setup's scale) that
// `place_pulse`, `set_size` and `set_position` change, so tests can read where the window went;
// and the window commands of the floating windows (`toggle_mini`, `toggle_dropzone`, `show_main`),
// and `inspect_torrent`, which fails until torrents are served.

import { windowCommands } from '../host_commands';
import type { CommandTable } from './item_commands';

export type MockWindow = { width: number; height: number; x: number; y: number; scale: number };

export type WindowScript = {
  // The window's start: 900 × 600 at 0, 0 and scale 1 unless given.
  window?: Partial<MockWindow>;
};

const finiteAtLeast1 = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v) && v >= 1;

export function windowCommandTable(script: WindowScript): CommandTable {
  const w: MockWindow = { width: 900, height: 600, x: 0, y: 0, scale: 1, ...script.window };
  return {
    [windowCommands.outerSize]: () => ({ width: w.width, height: w.height }),
    [windowCommands.innerSize]: () => ({ width: w.width, height: w.height }),
    [windowCommands.outerPosition]: () => ({ x: w.x, y: w.y }),
    [windowCommands.scaleFactor]: () => w.scale,
    [windowCommands.setSize]: (args) => {
      if (finiteAtLeast1(args.width)) w.width = Math.round(args.width * w.scale);
      if (finiteAtLeast1(args.height)) w.height = Math.round(args.height * w.scale);
      return null;
    },
    [windowCommands.setPosition]: (args) => {
      if (typeof args.x === 'number') w.x = Math.round(args.x);
      if (typeof args.y === 'number') w.y = Math.round(args.y);
      return null;
    },
    place_pulse: (args) => {
      if (finiteAtLeast1(args.height)) w.height = Math.round(Math.min(2000, args.height) * w.scale);
      if (finiteAtLeast1(args.width)) w.width = Math.round(Math.min(1000, args.width) * w.scale);
      return null;
    },
    toggle_mini: () => null,
    toggle_dropzone: () => null,
    show_main: () => null,
    inspect_torrent: () => {
      throw 'Torrent downloads are not available yet';
    },
  };
}
