// The sound pickers of the settings: the options of a kind, the option shown, and the settings
// patch a choice saves.

import type { Sounds } from '../records/generated';
import { t } from '../../texts';
import { COMPLETE_SOUNDS, isBuiltinSound, type SoundKind } from './sound_choices';

export type PickerOption = { value: string; label: string };

const storedPath = (kind: SoundKind, s: Sounds): string =>
  kind === 'complete' ? s.customComplete : kind === 'failed' ? s.customFailed : s.customQueue;

// The text after the last forward slash (the whole path when it holds none).
export const fileLabel = (path: string): string => path.slice(path.lastIndexOf('/') + 1);

export function pickerOptions(kind: SoundKind, s: Sounds): PickerOption[] {
  const options: PickerOption[] = kind === 'complete'
    ? COMPLETE_SOUNDS.map((c) => ({ value: c.id, label: c.id === 'nuvex' ? c.label : t(c.label) }))
    : [{ value: 'default', label: t("Vandu's sound") }];
  const path = storedPath(kind, s);
  if (path !== '') options.push({ value: 'custom', label: fileLabel(path) });
  options.push({ value: 'choose', label: t('Choose a file…') });
  return options;
}

export function pickerValue(kind: SoundKind, s: Sounds): string {
  if (kind === 'complete') {
    if (s.completeSound === 'custom' && s.customComplete !== '') return 'custom';
    return isBuiltinSound(s.completeSound) ? s.completeSound : 'classic';
  }
  return storedPath(kind, s) !== '' ? 'custom' : 'default';
}

// The sounds keys a choice saves; `chosen` is a path just picked.
export function pickerPatch(kind: SoundKind, option: string, s: Sounds, chosen: string | null = null): Partial<Sounds> {
  if (kind === 'complete') return chosen === null ? { completeSound: option } : { completeSound: option, customComplete: chosen };
  const path = option === 'custom' ? chosen ?? storedPath(kind, s) : '';
  return kind === 'failed' ? { customFailed: path } : { customQueue: path };
}
