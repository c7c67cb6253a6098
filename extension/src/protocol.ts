// The requests the extension sends to Vandu through the native host, and the replies it reads.
// Every request carries an "id" that the host copies into its reply.

export const NATIVE_HOST_NAME = 'com.quorvale.vandu';

export type BypassKey = 'alt' | 'ctrl' | 'shift' | 'none';

// The capture settings of the hello reply.
export type CaptureSettings = {
  bypassKey: BypassKey;
  captureEnabled: boolean;
  excludedSites: string[];
  extensions: string[]; // upper case, no leading dots
  mimeTypes: string[];
  minSize: number; // bytes
  showVideoButton: boolean;
  videoSites: string[];
};

export type ReplyError = { code: string; message: string };

export type Reply = {
  ok?: boolean;
  error?: ReplyError;
  accepted?: boolean;
  downloadId?: string | null;
  reason?: string;
  count?: number;
  settings?: unknown;
  [key: string]: unknown;
};

export type HelloRequest = { type: 'hello'; browser: string; version: string; installType?: string; noLaunch?: boolean };

export type DownloadRequest = {
  type: 'download';
  url: string;
  finalUrl?: string;
  finalUrlCookies?: string;
  cookies?: string;
  filename?: string;
  mime?: string;
  referrer?: string;
  pageUrl?: string;
  userAgent?: string;
  fileSize?: number;
  deadline?: number;
};

export type StreamKind = 'hls' | 'dash' | 'direct';

export type SniffedStream = { url: string; kind: StreamKind; mime?: string; size?: number; headers?: { name: string; value: string }[] };

export type VideoRequest = {
  type: 'video';
  pageUrl: string;
  title?: string;
  streams?: SniffedStream[];
  cookies?: string;
  userAgent?: string;
};

export type BatchItem = { url: string; text?: string; filename?: string; referrer?: string };

export type BatchRequest = { type: 'batch'; items: BatchItem[]; title?: string; pageUrl?: string };

export type Request = HelloRequest | DownloadRequest | VideoRequest | BatchRequest | { type: 'ping' } | { type: 'open' };

const texts = (value: unknown): string[] => (Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string') : []);

// The capture settings of a hello reply; none when the reply carries no settings object.
export function readCaptureSettings(value: unknown): CaptureSettings | null {
  if (!value || typeof value !== 'object' || Array.isArray(value)) return null;
  const v = value as Record<string, unknown>;
  const key = v.bypassKey;
  return {
    bypassKey: key === 'ctrl' || key === 'shift' || key === 'none' ? key : 'alt',
    captureEnabled: v.captureEnabled !== false,
    excludedSites: texts(v.excludedSites),
    extensions: texts(v.extensions).map((e) => e.replace(/^\.+/, '').toUpperCase()),
    mimeTypes: texts(v.mimeTypes).map((m) => m.toLowerCase()),
    minSize: typeof v.minSize === 'number' && v.minSize > 0 ? v.minSize : 0,
    showVideoButton: v.showVideoButton !== false,
    videoSites: texts(v.videoSites),
  };
}
