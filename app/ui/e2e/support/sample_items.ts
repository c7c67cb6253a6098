// Downloads for list scenarios: realistic names and addresses in every status.

import type { DownloadItem } from '../../shell/records/generated';

type Status = DownloadItem['status'];

const base = Date.parse('2026-03-01T08:00:00Z');
const MB = 1024 * 1024;

const rows: [string, string, string, number | null, number, Status, string?][] = [
  ['debian-12.8.0-amd64-DVD-1.iso', 'cdimage.debian.org', 'programs', 3900 * MB, 0.42, 'downloading'],
  ['blender-4.2.3-linux-x64.tar.xz', 'download.blender.org', 'compressed', 340 * MB, 0.77, 'downloading'],
  ['Conference keynote 2025.mp4', 'media.example.org', 'video', 1210 * MB, 0.18, 'downloading'],
  ['podcast-episode-212.mp3', 'cdn.podcasts.example', 'music', 88 * MB, 1, 'completed'],
  ['annual-report-2025.pdf', 'investors.example.com', 'documents', 12 * MB, 1, 'completed'],
  ['node-v22.11.0-linux-x64.tar.xz', 'nodejs.org', 'compressed', 27 * MB, 1, 'completed'],
  ['holiday-photos-2025.zip', 'share.example.net', 'compressed', 2300 * MB, 0.64, 'paused'],
  ['ubuntu-24.04.1-desktop-amd64.iso', 'releases.ubuntu.com', 'programs', 5900 * MB, 0, 'queued'],
  ['LibreOffice_24.8.2_Linux_x86-64_deb.tar.gz', 'download.documentfoundation.org', 'compressed', 220 * MB, 0, 'queued'],
  ['dataset-weather-2024.csv', 'data.example.gov', 'documents', null, 0, 'failed', 'HTTP 404 Not Found'],
  ['Inter-4.0.zip', 'github.com', 'compressed', 24 * MB, 1, 'completed'],
  ['firmware-router-v3.2.bin', 'support.example.com', 'other', 18 * MB, 0.3, 'failed', 'Connection reset by peer'],
  ['lecture-07-thermodynamics.mkv', 'video.university.example', 'video', 640 * MB, 1, 'processing'],
  ['gimp-2.10.38-setup.exe', 'download.gimp.org', 'programs', 310 * MB, 1, 'completed'],
  ['sample-album-flac.zip', 'music.example.com', 'music', 480 * MB, 0.12, 'paused'],
  ['kernel-6.12.tar.xz', 'cdn.kernel.org', 'compressed', 141 * MB, 1, 'completed'],
  ['city-map-highres.png', 'maps.example.org', 'images', 46 * MB, 1, 'completed'],
  ['thesis-final-v9.docx', 'drive.example.edu', 'documents', 3 * MB, 0, 'idle'],
  ['game-patch-1.4.2.pkg', 'patches.example.games', 'programs', 2100 * MB, 0.05, 'retrying'],
  ['wallpapers-pack.7z', 'art.example.net', 'compressed', 156 * MB, 1, 'completed'],
];

export function sampleItems(count = rows.length): DownloadItem[] {
  return rows.slice(0, count).map(([fileName, host, category, size, share, status, error], n) => ({
    id: `s${n + 1}`, kind: 'http', url: `https://${host}/files/${encodeURIComponent(fileName)}`, finalUrl: null, fileName,
    saveDir: '/home/user/Downloads', size, downloaded: Math.round((size ?? 0) * share), status, error: error ?? null, category,
    queueId: 'main', description: '', referer: null, addedAt: base - n * 3_600_000, lastTryAt: base - n * 3_000_000,
    finishedAt: status === 'completed' ? base : null, resumable: true, relayCompatible: null, connections: 8, speedLimit: 0,
    checksum: null, trashed: false, position: n + 1, mirrors: [], grabberProject: null, media: null,
  }));
}
