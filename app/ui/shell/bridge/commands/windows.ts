// Commands that open, place or show windows (the back end opens every window).

import { invoke } from '../client';

export const openWindow = (kind: string, id: string | null = null) => invoke<null>('open_window', { kind, id });
export const openDetails = (id: string) => invoke<null>('open_details', { id });
export const openTools = (request: object) => invoke<null>('open_tools', { request });
export const toggleMini = () => invoke<null>('toggle_mini');
export const toggleDropzone = () => invoke<null>('toggle_dropzone');
export const placePulse = (height: number | null = null, width: number | null = null) =>
  invoke<null>('place_pulse', { height, width });
export const showMain = () => invoke<null>('show_main');
