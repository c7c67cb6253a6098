// Commands that open, place or show windows (the back end opens every window).

import { call, type Args } from '../client';

export const openWindow = (kind: string, id: string | null = null) => call('open_window', { kind, id });
export const openDetails = (id: string) => call('open_details', { id });
export const openTools = (request: Args<'open_tools'>['request']) => call('open_tools', { request });
export const toggleMini = () => call('toggle_mini');
export const toggleDropzone = () => call('toggle_dropzone');
export const placePulse = (height: number | null = null, width: number | null = null) =>
  call('place_pulse', { height, width });
export const showMain = () => call('show_main');
