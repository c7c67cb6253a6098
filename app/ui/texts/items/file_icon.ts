// The icon and tint of a file by its type.
import type { ItemView } from './item_shapes';

export interface FileIcon {
  icon: string;
  tint: string;
}

const FILE_TYPE_ROWS: readonly [string, FileIcon][] = [
  ['mp4 mkv webm mov avi m4v flv wmv m3u8 mpd', { icon: 'file-video', tint: '--type-video' }],
  ['mp3 m4a flac wav ogg opus aac wma', { icon: 'file-audio', tint: '--type-audio' }],
  ['jpg jpeg png gif webp avif bmp svg tif tiff heic raw', { icon: 'file-image', tint: '--type-image' }],
  ['zip rar 7z tar gz xz zst bz2 tgz cab', { icon: 'file-archive', tint: '--type-archive' }],
  ['pdf', { icon: 'file-pdf', tint: '--type-document' }],
  ['doc docx txt md rtf odt xls xlsx csv ppt pptx epub', { icon: 'file-document', tint: '--type-document' }],
  ['exe msi msix appx dmg pkg deb rpm appimage apk', { icon: 'file-exe', tint: '--type-program' }],
  ['iso img vhd vhdx', { icon: 'disk-image', tint: '--type-program' }],
  ['ttf otf woff woff2', { icon: 'file-font', tint: '--type-other' }],
  ['js ts py rs go c cpp java json xml html css sh', { icon: 'file-code', tint: '--type-other' }],
  ['torrent', { icon: 'torrent', tint: '--type-other' }],
];

/** Lower-case extension → icon and tint. */
export const FILE_TYPES: ReadonlyMap<string, FileIcon> = new Map(
  FILE_TYPE_ROWS.flatMap(([extensions, icon]) => extensions.split(' ').map((ext) => [ext, icon] as const)),
);

/** The text after the last dot, lower-case; empty without a dot or when the only dot leads. */
export function fileExtension(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot <= 0 ? '' : name.slice(dot + 1).toLowerCase();
}

const MAGNET: FileIcon = { icon: 'magnet', tint: '--type-archive' };
const VIDEO: FileIcon = { icon: 'file-video', tint: '--type-video' };
const AUDIO: FileIcon = { icon: 'file-audio', tint: '--type-audio' };
const OTHER: FileIcon = { icon: 'file', tint: '--type-other' };
const VIDEO_KINDS: ReadonlySet<string> = new Set(['video', 'hls', 'dash']);

export function fileIcon(item: Pick<ItemView, 'kind' | 'fileName' | 'category'>): FileIcon {
  if (item.kind === 'torrent') return MAGNET;
  const byType = FILE_TYPES.get(fileExtension(item.fileName));
  if (byType) return byType;
  if (VIDEO_KINDS.has(item.kind) || item.category === 'video') return VIDEO;
  if (item.category === 'music') return AUDIO;
  return OTHER;
}
