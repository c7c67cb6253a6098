// The quality choices of the video window: the fixed ones of a playlist, the video choices of a
// probe without duplicates, the MP3 choice, the current choice and the first ones chosen.

import type { Choice, Container } from '../../shell/records/generated';
import { markText } from '../../texts';

// A choice as the probe gives it, or one of the fixed playlist choices (which carry only the keys
// they need). It is sent back exactly as it is.
export type VideoChoice = Pick<Choice, 'id' | 'kind' | 'label' | 'subLabel' | 'hdr' | 'container' | 'accelerable'> &
  Partial<Omit<Choice, 'id' | 'kind' | 'label' | 'subLabel' | 'hdr' | 'container' | 'accelerable'>>;

export type Format = 'mp4' | 'mp3';

const fixed = (id: string, label: string, subLabel: string, extra: Partial<VideoChoice> = {}): VideoChoice =>
  ({ id, kind: 'video', label, subLabel, hdr: false, container: 'mp4', accelerable: false, ...extra });

const SMALLER = markText('smaller files');

// A playlist's entries are not probed one by one: these choices stand for every entry.
export const PLAYLIST_CHOICES: readonly VideoChoice[] = Object.freeze([
  fixed('best', markText('Best available'), markText('Highest resolution per video')),
  fixed('v1080', '1080p', markText('or the closest below'), { height: 1080 }),
  fixed('v720', '720p', SMALLER, { height: 720 }),
  fixed('v480', '480p', SMALLER, { height: 480 }),
  fixed('v360', '360p', SMALLER, { height: 360 }),
  { ...fixed('a-mp3', 'MP3', '320 kbps', { audioFormat: 'mp3', audioBitrateKbps: 320 }), kind: 'audio' },
]);

const DEFAULT_PREFERRED_HEIGHT = 1080;
const heightOf = (choice: VideoChoice) => choice.height ?? 0;
const preferred = (height: number | null | undefined) => height ?? DEFAULT_PREFERRED_HEIGHT;

/** The video choices in order; of two with the same height, rounded frame rate and HDR flag, the first. */
export function videoChoices(list: readonly VideoChoice[]): VideoChoice[] {
  const seen = new Set<string>();
  return list.filter((choice) => {
    if (choice.kind !== 'video') return false;
    const key = `${heightOf(choice)}|${Math.round(choice.fps ?? 0)}|${choice.hdr}`;
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

/** The first audio choice making MP3, else the first audio choice; none without audio choices. */
export function mp3Choice(list: readonly VideoChoice[]): VideoChoice | null {
  const audio = list.filter((choice) => choice.kind === 'audio');
  return audio.find((choice) => choice.audioFormat === 'mp3') ?? audio[0] ?? null;
}

/** MP3: the MP3 choice; video: the chosen quality, else the first video choice. */
export function currentChoice(list: readonly VideoChoice[], format: Format, quality: string): VideoChoice | null {
  if (format === 'mp3') return mp3Choice(list);
  const videos = videoChoices(list);
  return videos.find((choice) => choice.id === quality) ?? videos[0] ?? null;
}

export type OpenedChoice = { quality: string; format: Format };

/**
 * A video's first choice: the first video choice no taller than the preferred height, else the
 * first choice. A preselected video choice replaces it; a preselected audio choice keeps it and
 * turns to MP3.
 */
export function openedVideoChoice(list: readonly VideoChoice[], preferredHeight: number | null | undefined,
  preselected: string | null | undefined): OpenedChoice {
  const limit = preferred(preferredHeight);
  const first = list.find((choice) => choice.kind === 'video' && heightOf(choice) <= limit) ?? list[0];
  const opened: OpenedChoice = { quality: first?.id ?? '', format: 'mp4' };
  const named = preselected ? list.find((choice) => choice.id === preselected) : undefined;
  if (!named) return opened;
  return named.kind === 'audio' ? { ...opened, format: 'mp3' } : { ...opened, quality: named.id };
}

/** A playlist's first quality: the tallest fixed one no taller than the preferred height, else 1080p. */
export function openedPlaylistQuality(preferredHeight: number | null | undefined): string {
  const limit = preferred(preferredHeight);
  const fits = PLAYLIST_CHOICES.find((choice) => choice.kind === 'video' && heightOf(choice) > 0 && heightOf(choice) <= limit);
  return fits?.id ?? 'v1080';
}

/** The container of the settings' value when it is one, else MP4. */
export function settingsContainer(value: string | null | undefined): Container {
  return value === 'mkv' || value === 'webm' ? value : 'mp4';
}

/** "MP4", "MKV", "WebM". */
export function containerName(container: Container): string {
  return container === 'webm' ? 'WebM' : container.toUpperCase();
}

/** The quality as the primary button names it: the label up to its first " · ". */
export function qualityName(label: string): string {
  const cut = label.indexOf(' · ');
  return cut < 0 ? label : label.slice(0, cut);
}
