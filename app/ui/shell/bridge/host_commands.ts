// The names of the host's own calls, reserved under "plugin:": the controls of the page's own
// native window and the native pickers and message boxes. The host's window manager answers them.
export const windowCommands = {
  show: 'plugin:window|show',
  hide: 'plugin:window|hide',
  close: 'plugin:window|close',
  minimize: 'plugin:window|minimize',
  toggleMaximize: 'plugin:window|toggle_maximize',
  isMaximized: 'plugin:window|is_maximized',
  isVisible: 'plugin:window|is_visible',
  setAlwaysOnTop: 'plugin:window|set_always_on_top',
  startDragging: 'plugin:window|start_dragging',
  outerSize: 'plugin:window|outer_size',
  innerSize: 'plugin:window|inner_size',
  scaleFactor: 'plugin:window|scale_factor',
  outerPosition: 'plugin:window|outer_position',
  // {width, height} in logical px; {x, y} in physical px.
  setSize: 'plugin:window|set_size',
  setPosition: 'plugin:window|set_position',
} as const;

// The event the host sends a window after its native size changed.
export const windowResizedEvent = 'resized';

export const dialogCommands = {
  pickFolder: 'plugin:dialog|pick_folder',
  open: 'plugin:dialog|open',
  save: 'plugin:dialog|save',
  message: 'plugin:dialog|message',
  ask: 'plugin:dialog|ask',
} as const;
