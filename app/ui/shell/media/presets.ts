// The size presets of "Make smaller" and the byte counts they stand for. One MB here is
// 1,000,000 bytes, both for turning a size into bytes and for showing a byte count.

import { markText, t } from '../../texts';

export type ShrinkPresetId = 'discord' | 'email' | 'whatsapp';
export type ShrinkChoice = ShrinkPresetId | 'custom';

export interface ShrinkPreset {
  id: ShrinkPresetId;
  mb: number;
  /** The name; `translated` says whether it goes through `t`. */
  name: string;
  translated: boolean;
  subtitle: string;
}

export const SHRINK_PRESETS: readonly ShrinkPreset[] = [
  { id: 'discord', mb: 20, name: 'Discord', translated: false, subtitle: markText('Free upload limit') },
  { id: 'email', mb: 25, name: markText('E-mail'), translated: true, subtitle: markText('Gmail’s limit') },
  { id: 'whatsapp', mb: 16, name: 'WhatsApp', translated: false, subtitle: markText('Photos and videos') },
];

/** The size a tools window counts when the preset id is none it knows. */
export const FALLBACK_PRESET_MB = 20;
export const BYTES_PER_MB = 1_000_000;

export const presetOf = (id: string): ShrinkPreset | undefined => SHRINK_PRESETS.find((p) => p.id === id);

export const presetName = (preset: ShrinkPreset): string => (preset.translated ? t(preset.name) : preset.name);

/** A byte count in whole MB: "25 MB". */
export const mbText = (bytes: number): string => `${Math.round(bytes / BYTES_PER_MB)} MB`;

/** "Discord · 20 MB"; an unknown id shows 0 MB. */
export function presetMenuLabel(id: string): string {
  const preset = presetOf(id);
  return `${preset ? presetName(preset) : id} · ${preset?.mb ?? 0} MB`;
}

/** Whole bytes of a size in MB. */
export const mbToBytes = (mb: number): number => Math.round(mb * BYTES_PER_MB);

/** The bytes a shrink aims under: the custom size, or the preset's size (20 MB when unknown). */
export function targetBytesFor(choice: string, customMb: number): number {
  if (choice === 'custom') return mbToBytes(customMb);
  return mbToBytes(presetOf(choice)?.mb ?? FALLBACK_PRESET_MB);
}

/** The `label` of a shrink request: the preset's name, or "smaller" for a custom size. */
export function shrinkLabel(choice: string): string {
  const preset = presetOf(choice);
  return preset ? presetName(preset) : t('smaller');
}

export const CUSTOM_MB_MIN = 1;
export const CUSTOM_MB_MAX = 100_000;

/** A typed custom size as it is kept: held within 1..100,000 MB (0 becomes 1). */
export function committedCustomMb(typed: number): number {
  if (!Number.isFinite(typed)) return CUSTOM_MB_MIN;
  return Math.min(CUSTOM_MB_MAX, Math.max(CUSTOM_MB_MIN, typed));
}
