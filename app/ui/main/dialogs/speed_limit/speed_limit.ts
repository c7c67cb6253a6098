// The speed-limit dialog's value: bytes per second, 0 for none; its text in the field and on
// the preset chips.

import { formatSize, parseSize } from '../../../texts';

export const SPEED_PRESETS = [262144, 1048576, 5242880, 10485760] as const;

// The field's text for a value: empty for no limit (the placeholder shows).
export const limitText = (value: number): string => (value > 0 ? `${formatSize(value)}/s` : '');

// What the field's text means: empty (or unreadable) is no limit.
export const readLimit = (text: string): number => (text.trim() === '' ? 0 : parseSize(text));

export const presetLabel = (value: number): string => `${formatSize(value, 0)}/s`;
