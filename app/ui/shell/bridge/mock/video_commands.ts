// The mock's video commands: `get_video` of its pending requests, `probe_video` of its fixture
// pages (any other page fails with the tool's message), `confirm_video` (a download per video or
// selected entry, announced with `itemsAdded`), `cancel_video` and `add_stream`.

import type { DownloadItem, MediaInfo, PendingVideo, SniffedStream, StartMode } from '../../records/generated';
import { nameOf } from './capture_commands';
import type { CommandTable } from './item_commands';
import type { MockState } from './state';
import { VIDEO_PROBES, VIDEO_REQUESTS, failingPageText } from './video_fixtures';

export type VideoScript = {
  // The pending video requests; the fixtures' unless given.
  videos?: PendingVideo[];
};

type Entry = { url: string; title?: string | null; index?: number | null };

const text = (value: unknown): string | null => (typeof value === 'string' ? value : null);
const objectOr = (value: unknown): Record<string, unknown> => (value && typeof value === 'object' && !Array.isArray(value) ? value as Record<string, unknown> : {});

// The decision's readings the mock checks as the back end's reader does; a wrong one fails the call.
function startMode(value: unknown): StartMode {
  if (value === undefined || value === null) return { type: 'now' };
  const mode = objectOr(value);
  if (mode.type === 'now' || mode.type === 'later') return { type: mode.type };
  if (mode.type === 'queue' && typeof mode.queueId === 'string') return { type: 'queue', queueId: mode.queueId };
  throw 'invalid start mode';
}

function entriesOf(value: unknown): Entry[] {
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value)) throw 'invalid type: expected a sequence';
  return value.map((entry) => {
    if (typeof entry === 'string') return { url: entry };
    const given = objectOr(entry);
    if (typeof given.url !== 'string') throw 'data did not match any variant of untagged enum VideoEntryIn';
    return { url: given.url, title: text(given.title), index: typeof given.index === 'number' ? given.index : null };
  });
}

export function videoCommands(s: MockState, script: VideoScript): CommandTable {
  const pending = new Map((script.videos ?? VIDEO_REQUESTS).map((v) => [v.id, structuredClone(v)]));

  const item = (url: string, fileName: string, mode: StartMode, saveDir: string | null, media: MediaInfo | null, kind: DownloadItem['kind']): DownloadItem => ({
    id: crypto.randomUUID(), kind, url, finalUrl: null, fileName, saveDir: saveDir ?? s.settings.downloads.defaultDir, size: null,
    downloaded: 0, status: mode.type === 'now' ? 'downloading' : mode.type === 'queue' ? 'queued' : 'idle', error: null, category: 'video',
    queueId: mode.type === 'queue' ? mode.queueId : null, description: '', referer: null, addedAt: Date.now(), lastTryAt: null,
    finishedAt: null, resumable: null, relayCompatible: null, connections: 8, speedLimit: 0, checksum: null, trashed: false,
    position: s.items.size, mirrors: [], grabberProject: null, media,
  });
  const add = (items: DownloadItem[]) => {
    for (const added of items) s.items.set(added.id, added);
    if (items.length) s.send({ type: 'itemsAdded', payload: items });
  };

  return {
    get_video: (a) => pending.get(String(a.id)) ?? null,
    probe_video: (a) => {
      const probe = VIDEO_PROBES[String(a.url)];
      if (!probe) throw failingPageText;
      return probe;
    },
    cancel_video: (a) => {
      pending.delete(String(a.id));
      return null;
    },
    confirm_video: (a) => {
      const decision = objectOr(a.decision);
      const mode = startMode(decision.mode);
      const entries = entriesOf(decision.entries);
      const choice = objectOr(decision.choice);
      const audio = choice.kind === 'audio';
      const ext = audio ? 'mp3' : text(objectOr(decision.options).container) ?? 'mp4';
      const saveDir = text(decision.saveDir);
      const title = text(decision.title);
      const section = decision.section ? objectOr(decision.section) as unknown as MediaInfo['section'] : null;
      const media = (over: Partial<MediaInfo>): MediaInfo => ({
        title, thumbnail: text(decision.thumbnail), duration: typeof decision.duration === 'number' ? decision.duration : null,
        quality: text(choice.label), site: null, pageUrl: text(decision.pageUrl), playlistIndex: null, section, ...over,
      });
      pending.delete(String(decision.captureId ?? ''));
      if (entries.length) {
        add(entries.map((e) => item(e.url, `${e.title ?? nameOf(e.url)}.${ext}`, mode, saveDir,
          media({ title: e.title ?? null, thumbnail: null, duration: null, section: null, playlistIndex: e.index ?? null }), 'video')));
        return null;
      }
      const page = text(decision.pageUrl) ?? '';
      add([item(page, `${text(decision.fileName) ?? title ?? 'download'}.${ext}`, mode, saveDir, media({}), 'video')]);
      return null;
    },
    add_stream: (a) => {
      const args = objectOr(a.args);
      const stream = objectOr(args.stream) as unknown as SniffedStream;
      if (typeof stream.url !== 'string') throw 'missing field `url`';
      const added = item(stream.url, stream.label ?? nameOf(stream.url), { type: 'now' }, null, null, stream.kind === 'hls' ? 'hls' : 'http');
      add([added]);
      return added;
    },
  };
}
