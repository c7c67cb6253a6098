// The kind of a file by its name, the format it already has, and how each kind is shown.

import type { MediaKind, Target } from '../records/generated';
import { fileExtension, markText } from '../../texts';

const KIND_EXTENSIONS: Record<Exclude<MediaKind, 'other'>, ReadonlySet<string>> = {
  image: new Set(['jpg', 'jpeg', 'jfif', 'png', 'webp', 'heic', 'heif', 'avif', 'bmp', 'tif', 'tiff', 'gif']),
  audio: new Set(['mp3', 'm4a', 'aac', 'flac', 'wav', 'ogg', 'oga', 'opus', 'wma', 'aif', 'aiff', 'alac', 'ape', 'wv', 'm4b', 'amr', 'ac3']),
  video: new Set(['mp4', 'm4v', 'mkv', 'webm', 'mov', 'avi', 'wmv', 'flv', 'mpg', 'mpeg', 'ts', 'mts', 'm2ts', '3gp', 'ogv', 'vob', 'f4v']),
};

export function kindOfFileName(name: string): MediaKind {
  const ext = fileExtension(name);
  if (ext === '') return 'other';
  for (const kind of ['image', 'audio', 'video'] as const) if (KIND_EXTENSIONS[kind].has(ext)) return kind;
  return 'other';
}

const OWN_TARGETS: Readonly<Record<string, Target>> = {
  mp3: 'mp3', m4a: 'm4a', m4b: 'm4a', wav: 'wav', flac: 'flac', ogg: 'ogg', oga: 'ogg',
  jpg: 'jpg', jpeg: 'jpg', jfif: 'jpg', png: 'png', webp: 'webp', mp4: 'mp4', m4v: 'mp4', webm: 'webm', gif: 'gif',
};

/** The format the file already has, by its extension; none for any other extension. */
export const ownTarget = (name: string): Target | undefined => OWN_TARGETS[fileExtension(name)];

export interface KindLook {
  name: string;
  icon: string;
  tint: string;
}

export const KIND_LOOKS: Readonly<Record<MediaKind, KindLook>> = {
  image: { name: markText('Picture'), icon: 'file-image', tint: '--type-image' },
  audio: { name: markText('Sound'), icon: 'file-audio', tint: '--type-audio' },
  video: { name: markText('Video'), icon: 'file-video', tint: '--type-video' },
  other: { name: markText('File'), icon: 'file', tint: '--type-other' },
};
