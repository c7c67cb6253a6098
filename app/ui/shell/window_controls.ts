// Control of the page's own native window. The host offers them as commands under the reserved
// "plugin:" names; the window manager of the host fills them.

import { invoke } from './bridge/client';
import { windowCommands } from './bridge/host_commands';

export const showWindow = () => invoke<null>(windowCommands.show);
// Closes the main window (the program stays) and destroys any other window.
export const closeWindow = () => invoke<null>(windowCommands.close);
export const minimizeWindow = () => invoke<null>(windowCommands.minimize);
export const toggleMaximize = () => invoke<null>(windowCommands.toggleMaximize);
export const isMaximized = () => invoke<boolean>(windowCommands.isMaximized).then(Boolean, () => false);
export const setAlwaysOnTop = (enabled: boolean) => invoke<null>(windowCommands.setAlwaysOnTop, { enabled });
