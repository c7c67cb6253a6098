// Probe results of the mock back end's video pages: a video with chapters and subtitles, a live
// stream, a playlist; and a page whose probe fails. Shared with the video window's unit tests.

import type { Choice, PendingVideo, PlaylistEntry, Probe, VideoInfo } from '../../records/generated';

const MB = 1024 * 1024;

export function choice(id: string, given: Partial<Choice>): Choice {
  return {
    id, kind: 'video', label: id, subLabel: '', height: null, width: null, fps: null, hdr: false, dynamicRange: null, vcodec: null,
    acodec: null, estSize: null, videoFormatId: null, audioFormatId: null, formatId: null, container: 'mp4', audioFormat: null,
    audioBitrateKbps: null, accelerable: true, ...given,
  };
}

export function videoInfo(given: Partial<VideoInfo>): Probe {
  return {
    kind: 'video', id: 'x', title: '', uploader: null, channel: null, duration: null, uploadDate: null, description: null,
    thumbnail: null, webpageUrl: '', extractor: 'generic', isLive: false, liveStatus: null, chapters: [], subtitles: [], formats: [],
    choices: [], hasDrm: false, uploaderId: null, artist: null, album: null, track: null, creator: null, extractorKey: null,
    playlistTitle: null, playlistIndex: null, lastPlaylistIndex: null, ...given,
  };
}

const subtitle = (lang: string) => ({ lang, name: null, auto: false, formats: [{ ext: 'vtt', url: `https://media.example/sub.${lang}.vtt`, protocol: null }] });

export const CHAPTERED_PAGE = 'https://www.youtube.com/watch?v=dQw4w9WgXcQ';
export const LIVE_PAGE = 'https://live.example/channel/now';
export const PLAYLIST_PAGE = 'https://www.youtube.com/playlist?list=PLmock';
export const FAILING_PAGE = 'https://broken.example/watch/1';

export const chapteredVideo: Probe = videoInfo({
  id: 'dQw4w9WgXcQ', title: 'Harbour lights at dusk', uploader: 'Coastline Films', duration: 754.4, webpageUrl: CHAPTERED_PAGE,
  extractor: 'youtube', thumbnail: 'data:image/svg+xml,%3Csvg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 9"%3E%3Crect width="16" height="9" fill="%23345"/%3E%3C/svg%3E',
  chapters: [
    { start: 0, end: 62, title: 'Intro' },
    { start: 62, end: 301.5, title: 'The harbour' },
    { start: 301.5, end: 540, title: '<Untitled Chapter 3>' },
    { start: 540, end: 754.4, title: '  ' },
  ],
  subtitles: ['en', 'de', 'fr', 'es', 'ja', 'pt', 'ar'].map(subtitle),
  choices: [
    choice('v2160h', { label: '2160p60', subLabel: 'VP9 · HDR10', height: 2160, fps: 60, hdr: true, estSize: 1800 * MB }),
    choice('v1080-60', { label: '1080p60', subLabel: 'AV1', height: 1080, fps: 59.94, estSize: 420 * MB }),
    choice('v1080-60-h264', { label: '1080p60', subLabel: 'H.264', height: 1080, fps: 60, estSize: 510 * MB }),
    choice('v720', { label: '720p', subLabel: 'H.264 · ~180 MB', height: 720, fps: 30, estSize: 180 * MB }),
    choice('v360', { label: '360p', subLabel: 'H.264', height: 360, fps: 30, estSize: 48 * MB }),
    choice('a-m4a', { kind: 'audio', label: 'M4A', subLabel: '128 kbps', audioFormat: 'm4a', estSize: 12 * MB }),
    choice('a-mp3', { kind: 'audio', label: 'MP3', subLabel: '320 kbps', audioFormat: 'mp3', audioBitrateKbps: 320, estSize: 29 * MB }),
  ],
});

export const liveVideo: Probe = videoInfo({
  id: 'now', title: 'Harbour webcam', channel: 'Port Authority', webpageUrl: LIVE_PAGE, isLive: true, liveStatus: 'is_live',
  choices: [choice('live720', { label: '720p', subLabel: 'live', height: 720 }), choice('a-mp3', { kind: 'audio', label: 'MP3', subLabel: '320 kbps', audioFormat: 'mp3' })],
});

const entry = (n: number, title: string | null, duration: number): PlaylistEntry => ({
  id: `e${n}`, url: `https://www.youtube.com/watch?v=entry${n}`, title, duration, thumbnail: null, uploader: 'Coastline Films',
});

export const playlist: Probe = {
  kind: 'playlist', id: 'PLmock', title: 'Coastline, all episodes', uploader: 'Coastline Films', webpageUrl: PLAYLIST_PAGE,
  extractor: 'youtube:tab', entries: [entry(1, 'Episode 1: Tides', 612), entry(2, null, 488), entry(3, 'Episode 3: Lighthouses', 1325.6)],
};

export const failingPageText = 'ERROR: Unsupported URL: https://broken.example/watch/1';

// The probe of each mock page; a page without one fails with the tool's message.
export const VIDEO_PROBES: Readonly<Record<string, Probe>> = {
  [CHAPTERED_PAGE]: chapteredVideo, [LIVE_PAGE]: liveVideo, [PLAYLIST_PAGE]: playlist,
};

// The pending requests the mock starts with, one per page.
export const VIDEO_REQUESTS: readonly PendingVideo[] = [
  { id: 'v-chapters', pageUrl: CHAPTERED_PAGE, title: null, preselected: null,
    streams: [{ url: 'https://cdn.example/hls/master.m3u8', kind: 'hls', mime: 'application/vnd.apple.mpegurl', size: null, label: 'Harbour lights (HLS)' },
      { url: 'https://cdn.example/media/clip-480.mp4', kind: 'mp4', mime: 'video/mp4', size: 42 * MB, label: null }] },
  { id: 'v-live', pageUrl: LIVE_PAGE, title: 'Webcam page', preselected: null, streams: [] },
  { id: 'v-playlist', pageUrl: PLAYLIST_PAGE, title: null, preselected: null, streams: [] },
  { id: 'v-broken', pageUrl: FAILING_PAGE, title: 'Broken page', preselected: null,
    streams: [{ url: 'https://broken.example/media/movie.mp4', kind: 'mp4', mime: 'video/mp4', size: 700 * MB, label: 'movie.mp4' }] },
];
