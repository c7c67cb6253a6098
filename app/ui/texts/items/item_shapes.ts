// The parts of the download and progress records that the presentation helpers read.
// The records themselves are the generated command-bridge types; these are structural
// subsets of them, so a full record can be passed wherever one of these is asked for.

export const DOWNLOAD_STATUSES = [
  'idle', 'queued', 'connecting', 'downloading', 'retrying', 'paused', 'processing', 'completed', 'failed',
] as const;
export type DownloadStatus = (typeof DOWNLOAD_STATUSES)[number];

export type DownloadKind = 'http' | 'ftp' | 'hls' | 'dash' | 'video' | 'torrent';

export interface MediaView {
  site?: string | null;
  quality?: string | null;
  section?: { start: number; end: number } | null;
}

export interface ItemView {
  kind: DownloadKind | string;
  url: string;
  finalUrl?: string | null;
  fileName: string;
  size?: number | null;
  downloaded: number;
  status: DownloadStatus | string;
  error?: string | null;
  category: string;
  media?: MediaView | null;
}

export interface ProgressView {
  status: DownloadStatus | string;
  downloaded: number;
  size?: number | null;
  speed?: number;
  detail?: string | null;
  fraction?: number | null;
}

export interface CategoryView {
  id: string;
  name: string;
  icon: string;
  extensions: readonly string[];
}
