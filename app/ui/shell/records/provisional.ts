// TEMPORARY: a few record types written by hand until the generated records module is checked
// in beside this file; every import of this file moves to it then, and this file goes.

export type DownloadStatus =
  | 'idle'
  | 'queued'
  | 'connecting'
  | 'downloading'
  | 'retrying'
  | 'paused'
  | 'processing'
  | 'completed'
  | 'failed';

export type DownloadKind = 'http' | 'ftp' | 'hls' | 'dash' | 'video' | 'torrent';

export interface DownloadItem {
  id: string;
  kind: DownloadKind;
  url: string;
  finalUrl: string | null;
  fileName: string;
  saveDir: string;
  size: number | null;
  downloaded: number;
  status: DownloadStatus;
  error: string | null;
  category: string;
  queueId: string | null;
  description: string;
  referer: string | null;
  addedAt: number;
  lastTryAt: number | null;
  finishedAt: number | null;
  resumable: boolean | null;
  relayCompatible: boolean | null;
  connections: number;
  speedLimit: number;
  checksum: string | null;
  trashed: boolean;
  position: number;
  mirrors: string[];
  grabberProject: string | null;
  request?: unknown;
  media: unknown | null;
}

export interface JobProgress {
  id: string;
  status: DownloadStatus;
  downloaded: number;
  size: number | null;
  speed: number;
  etaSecs: number | null;
  connections: number;
  detail: string | null;
  fraction?: number;
}

export interface Category {
  id: string;
  name: string;
  icon: string;
  extensions: string[];
  saveDir: string | null;
  builtin: boolean;
  position: number;
}

export type PostAction = { type: string; value?: string };

export interface Schedule {
  enabled: boolean;
  startTime: string | null;
  stopTime: string | null;
  days: number[];
  onceDate: string | null;
  retryFailed: boolean;
  onComplete: PostAction;
  wake: boolean;
}

export interface Queue {
  id: string;
  name: string;
  maxConcurrent: number;
  speedLimit: number;
  position: number;
  builtin: boolean;
  schedule: Schedule;
  running: boolean;
}

export type Settings = { [section: string]: unknown };

export interface GrabberProject {
  id: string;
  name: string;
  config: unknown;
  results: unknown;
  createdAt: number;
  updatedAt: number;
}

export interface Bootstrap {
  version: string;
  items: DownloadItem[];
  categories: Category[];
  queues: Queue[];
  settings: Settings;
  grabberProjects: GrabberProject[];
  dataDir: string;
  captures: unknown[];
}

export type CoreEvent =
  | { type: 'itemsAdded'; payload: DownloadItem[] }
  | { type: 'itemUpdated'; payload: DownloadItem }
  | { type: 'itemsRemoved'; payload: string[] }
  | { type: 'progress'; payload: JobProgress[] }
  | { type: 'queuesChanged'; payload: Queue[] }
  | { type: 'categoriesChanged'; payload: Category[] }
  | { type: 'settingsChanged'; payload: Settings }
  | { type: 'completed'; payload: DownloadItem }
  | { type: 'failed'; payload: DownloadItem }
  | { type: 'showMain' }
  | { type: 'exitRequested' }
  | { type: string; payload?: unknown };
