// TEMPORARY: the mock back end's start state until the contract fixtures of the records are
// checked in; the mock reads those then, and this file goes.

import type { Bootstrap, DownloadItem } from '../../records/provisional';

const day = 86_400_000;
const added = Date.UTC(2026, 0, 5, 9, 30);

function item(id: string, fileName: string, fields: Partial<DownloadItem>): DownloadItem {
  return {
    id, kind: 'http', url: `https://files.example/${fileName}`, finalUrl: null, fileName, saveDir: '/home/user/Downloads',
    size: 50_000_000, downloaded: 0, status: 'idle', error: null, category: 'other', queueId: 'main', description: '',
    referer: null, addedAt: added, lastTryAt: null, finishedAt: null, resumable: true, relayCompatible: null,
    connections: 8, speedLimit: 0, checksum: null, trashed: false, position: 1, mirrors: [], grabberProject: null,
    media: null, ...fields,
  };
}

export function sampleBootstrap(): Bootstrap {
  return {
    version: '1.0.9',
    items: [
      item('a1', 'ubuntu-24.04-desktop-amd64.iso', { category: 'programs', size: 6_114_656_256, downloaded: 1_210_000_000, status: 'downloading', position: 1 }),
      item('a2', 'holiday-photos.zip', { category: 'compressed', size: 734_003_200, downloaded: 734_003_200, status: 'completed', finishedAt: added + day, position: 2 }),
      item('a3', 'lecture-notes.pdf', { category: 'documents', size: 2_400_000, downloaded: 400_000, status: 'paused', position: 3 }),
      item('a4', 'broken-link.bin', { size: null, status: 'failed', error: 'HTTP 404 Not Found', position: 4 }),
    ],
    categories: [
      ['video', 'Video'], ['music', 'Music'], ['documents', 'Documents'], ['programs', 'Programs'],
      ['compressed', 'Compressed'], ['images', 'Images'], ['other', 'Other'],
    ].map(([id, name], position) => ({ id, name, icon: `cat-${id}`, extensions: [], saveDir: null, builtin: true, position })),
    queues: [{
      id: 'main', name: 'Main queue', maxConcurrent: 3, speedLimit: 0, position: 0, builtin: true, running: false,
      schedule: { enabled: false, startTime: null, stopTime: null, days: [], onceDate: null, retryFailed: false, onComplete: { type: 'none' }, wake: false },
    }],
    settings: {
      general: { language: '', pulse: true, removeDeletedFiles: false, notifications: true },
      appearance: { theme: 'dark', accent: 'nuvex', density: 'comfortable', motion: 'system', compactView: false },
      downloads: { defaultDir: '/home/user/Downloads', speedLimit: 5_242_880, speedLimiterEnabled: false },
      sounds: { enabled: true, volume: 0.6, completeSound: 'classic' },
      shortcuts: {},
      onboardingDone: false,
    },
    grabberProjects: [],
    dataDir: '/home/user/.local/share/Vandu',
    captures: [],
  };
}
