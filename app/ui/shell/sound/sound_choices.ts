// The sounds on offer: the built-in files for a finished download (in menu order), the failed and
// queue sounds, the audio types a user may pick, and which file a kind plays.

import type { Sounds } from '../records/generated';
import { markText } from '../../texts';

export type SoundKind = 'complete' | 'failed' | 'queue';

// The label "Vandu" is the product's name: it is shown untranslated.
export const COMPLETE_SOUNDS: readonly { id: string; label: string; file: string }[] = [
  { id: 'classic', label: markText('Classic'), file: 'complete.wav' },
  { id: 'nuvex', label: 'Vandu', file: 'complete-nuvex.wav' },
  { id: 'pop', label: markText('Pop'), file: 'complete-pop.wav' },
  { id: 'kalimba', label: markText('Kalimba'), file: 'complete-kalimba.wav' },
  { id: 'snap', label: markText('Snap'), file: 'complete-snap.wav' },
  { id: 'cascade', label: markText('Cascade'), file: 'complete-cascade.wav' },
  { id: 'glide', label: markText('Glide'), file: 'complete-glide.wav' },
  { id: 'harp', label: markText('Harp'), file: 'complete-harp.wav' },
  { id: 'droplet', label: markText('Droplet'), file: 'complete-droplet.wav' },
  { id: 'music-box', label: markText('Music box'), file: 'complete-music-box.wav' },
  { id: 'sparkle', label: markText('Sparkle'), file: 'complete-sparkle.wav' },
];

export const AUDIO_EXTENSIONS = ['wav', 'mp3', 'ogg', 'oga', 'flac', 'm4a', 'aac', 'opus'] as const;

// The path under which the pages serve the built-in files.
export const SOUNDS_PATH = 'sounds/';

// Any kind other than the three plays as `complete`.
export const soundKind = (kind: string): SoundKind => (kind === 'failed' || kind === 'queue' ? kind : 'complete');

export const isBuiltinSound = (id: string): boolean => COMPLETE_SOUNDS.some((s) => s.id === id);

// The built-in file of a kind; for `complete` the choice's file, `complete.wav` for anything else.
export function builtinFile(kind: SoundKind, choice: string): string {
  if (kind === 'failed') return 'failed.wav';
  if (kind === 'queue') return 'queue.wav';
  return COMPLETE_SOUNDS.find((s) => s.id === choice)?.file ?? 'complete.wav';
}

// The user's file for a kind, or null; a finished download uses its file only when `custom` is chosen.
export function userFile(kind: SoundKind, choice: string, sounds: Sounds): string | null {
  const path = kind === 'failed' ? sounds.customFailed : kind === 'queue' ? sounds.customQueue
    : choice === 'custom' ? sounds.customComplete : '';
  return path.trim() === '' ? null : path;
}

export const clampVolume = (volume: number): number => (Number.isFinite(volume) ? Math.min(1, Math.max(0, volume)) : 1);

const MIME: Record<string, string> = {
  wav: 'audio/wav', mp3: 'audio/mpeg', ogg: 'audio/ogg', oga: 'audio/ogg', opus: 'audio/ogg',
  flac: 'audio/flac', m4a: 'audio/mp4', aac: 'audio/aac',
};

// The media type of an audio file by its extension (empty when unknown: the engine sniffs it).
export function audioType(path: string): string {
  const name = path.slice(path.lastIndexOf('/') + 1);
  const dot = name.lastIndexOf('.');
  return dot < 0 ? '' : MIME[name.slice(dot + 1).toLowerCase()] ?? '';
}
