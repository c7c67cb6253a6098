// The names of the host's own calls (window controls), reserved under "plugin:".
export const windowCommands = {
  show: 'plugin:window|show',
  close: 'plugin:window|close',
  minimize: 'plugin:window|minimize',
  toggleMaximize: 'plugin:window|toggle_maximize',
  isMaximized: 'plugin:window|is_maximized',
  setAlwaysOnTop: 'plugin:window|set_always_on_top',
} as const;
