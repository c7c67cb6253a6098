// Conversion targets: their names, descriptions, which offer a quality choice, and the quick
// targets the item menu offers for a file.

import type { MediaKind, Target } from '../records/generated';
import { t } from '../../texts';
import { kindOfFileName, ownTarget } from './kinds';

export const TARGET_NAMES: Readonly<Record<Target, string>> = {
  mp3: 'MP3', m4a: 'M4A', wav: 'WAV', flac: 'FLAC', ogg: 'OGG', jpg: 'JPG', png: 'PNG', webp: 'WebP',
  mp4: 'MP4', webm: 'WebM', gif: 'GIF',
};

/** The translated one-line description; `mp3` depends on the kind of the files converted. */
export function targetDescription(target: Target, kind: MediaKind): string {
  switch (target) {
    case 'mp3': return kind === 'video' ? t('Sound only') : t('Plays everywhere');
    case 'm4a': return t('Good for Apple devices');
    case 'wav': return t('Uncompressed');
    case 'flac': return t('Lossless, smaller than WAV');
    case 'ogg': return t('Open format');
    case 'jpg': return t('Opens everywhere');
    case 'png': return t('Lossless, keeps transparency');
    case 'webp': return t('Small, for the web');
    case 'mp4': return t('Plays everywhere');
    case 'webm': return t('For the web');
    case 'gif': return t('Short clips, no sound');
  }
}

const LOSSLESS: ReadonlySet<Target> = new Set(['wav', 'flac', 'png']);

/** Whether the target offers "Standard" and "High quality". */
export const offersQuality = (target: Target): boolean => !LOSSLESS.has(target);

const QUICK_BY_KIND: Readonly<Record<MediaKind, readonly Target[]>> = {
  image: ['jpg', 'png', 'webp'],
  audio: ['mp3', 'm4a', 'wav', 'flac'],
  video: ['mp4', 'mp3', 'webm', 'gif'],
  other: [],
};

export const QUICK_TARGET_LIMIT = 4;

/** The item menu's targets for a file name: by its kind, without its own format, at most four. */
export function quickConvertTargets(name: string): Target[] {
  const own = ownTarget(name);
  return QUICK_BY_KIND[kindOfFileName(name)].filter((target) => target !== own).slice(0, QUICK_TARGET_LIMIT);
}

/** Clips longer than this many seconds cannot become a GIF. */
export const GIF_MAX_SECONDS = 60;
