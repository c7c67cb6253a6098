// The mock's phone relay, for scenarios that script it (`relay` in the setup): `relay_snapshot`
// and `relay_command` over a scripted phone. The phone asks to pair with a code, approves once
// the page approved, and a relayed download started by "enable" moves one step on every snapshot
// until it completes with its time saved; its download item runs in the list meanwhile (its size
// unknown, so the mock's progress never finishes it first) and completes with it. Without a script both commands are missing, as in a
// program without the relay service, and the pages show the relay as unavailable.

import type { DownloadItem } from '../../records/generated';
import type { CommandTable } from './item_commands';
import type { MockState } from './state';

export interface RelayPhoneScript {
  name?: string;
  os?: string;
  appVersion?: string;
  operator?: string;
  usbLabel?: string;
}

export interface RelayScript {
  relay?: {
    account?: { signedIn: boolean; email: string | null };
    phone?: RelayPhoneScript;
    /** `pairing` (the default): the phone waits with its code; `ready`: it is paired already. */
    start?: 'pairing' | 'ready' | 'disconnected';
    code?: string;
    independence?: string;
    enabled?: boolean;
    /** The download "enable" starts; none with false. */
    download?: { fileName: string; totalSize: number; chunks: number } | false;
  };
}

const MB = 1024 * 1024;
// The states a chunk passes, one per snapshot, by its worker.
const PHONE_STEPS = ['assigned', 'downloading', 'downloading', 'downloaded', 'transferring', 'received', 'verified', 'committed'];
const PC_STEPS = ['assigned', 'downloading', 'downloading', 'committed'];
const STARTS_EVERY = 2; // snapshots between one group of four chunks and the next
const ITEM_ID = 'relay-item';
const TIME_SAVED = { confidence: 'measured', withoutSecs: 42, withSecs: 27, savedSecs: 15, percent: 35.7 };

interface Download {
  fileName: string;
  totalSize: number;
  chunks: number;
  step: number;
  state: 'downloading' | 'verifying' | 'completed' | 'paused';
}

export function relayCommands(s: MockState, script: RelayScript): CommandTable {
  const given = script.relay;
  if (!given) return {};
  const phone = { name: 'Pixel 8', os: 'Android 15', appVersion: '1.4.0', operator: 'Loopback Mobile', usbLabel: 'Pixel 8 (MTP)', ...given.phone };
  const account = given.account ?? { signedIn: true, email: 'ann@example.test' };
  let enabled = given.enabled ?? false;
  let paused = false;
  let acknowledged = false;
  let active = given.start === 'ready';
  let pending: { code: string; approvedHere: boolean } | null =
    (given.start ?? 'pairing') === 'pairing' ? { code: given.code ?? '482913', approvedHere: false } : null;
  let download: Download | null = null;

  const startDownload = () => {
    if (given.download === false || download) return;
    download = { fileName: 'holiday-video.mp4', totalSize: 48 * MB, chunks: 12, ...given.download, step: 0, state: 'downloading' };
    const item: DownloadItem = {
      id: ITEM_ID, kind: 'http', url: `http://127.0.0.1/${download.fileName}`, finalUrl: null, fileName: download.fileName, saveDir: '/home/ann/Downloads',
      size: null, downloaded: 0, status: 'downloading', error: null, category: 'video', queueId: null, description: '', referer: null,
      addedAt: Date.now(), lastTryAt: null, finishedAt: null, resumable: true, relayCompatible: true, connections: 8, speedLimit: 0,
      checksum: null, trashed: false, position: s.items.size, mirrors: [], grabberProject: null, media: null,
    };
    s.items.set(item.id, item);
    s.send({ type: 'itemsAdded', payload: [item] });
  };

  const chunkAt = (d: Download, i: number) => {
    const worker = i % 2 === 0 ? 'phone' : 'pc';
    const steps = worker === 'phone' ? PHONE_STEPS : PC_STEPS;
    const size = Math.floor(d.totalSize / d.chunks);
    const start = i * size;
    const end = i === d.chunks - 1 ? d.totalSize - 1 : start + size - 1;
    const at = d.step - Math.floor(i / 4) * STARTS_EVERY;
    const state = at < 0 ? 'assigned' : steps[Math.min(at, steps.length - 1)]!;
    const bytes = end - start + 1;
    const downloaded = state === 'assigned' ? 0 : state === 'downloading' ? Math.floor(bytes / (at >= 2 ? 1.5 : 3)) : bytes;
    return { id: i + 1, worker, state, start, end, downloaded, delivered: state === 'transferring' ? Math.floor(bytes / 2) : state === 'received' ? bytes : 0,
      phase: null, retries: 0, reason: null };
  };

  const advance = () => {
    if (pending?.approvedHere) {
      // the phone's own approval comes with its next status
      pending = null;
      active = true;
    }
    const d = download;
    if (!d || !active || !enabled || paused || d.state === 'completed') return;
    if (d.state === 'verifying') {
      d.state = 'completed';
      if (s.items.has(ITEM_ID)) {
        const done = s.update(ITEM_ID, { status: 'completed', size: d.totalSize, downloaded: d.totalSize, finishedAt: Date.now() });
        s.send({ type: 'completed', payload: done });
      }
      return;
    }
    d.step += 1;
    const chunks = Array.from({ length: d.chunks }, (_, i) => chunkAt(d, i));
    if (chunks.every((c) => c.state === 'committed')) d.state = 'verifying';
  };

  const report = (d: Download) => {
    const chunks = Array.from({ length: d.chunks }, (_, i) => chunkAt(d, i));
    const bytes = (c: { start: number; end: number }) => c.end - c.start + 1;
    const committed = chunks.filter((c) => c.state === 'committed');
    const phoneChunks = chunks.filter((c) => c.worker === 'phone');
    const phoneAcked = committed.filter((c) => c.worker === 'phone').reduce((sum, c) => sum + bytes(c), 0);
    const committedBytes = committed.reduce((sum, c) => sum + bytes(c), 0);
    const running = d.state === 'downloading';
    return {
      id: 'r1', itemId: ITEM_ID, fileName: d.fileName, state: d.state, totalSize: d.totalSize, committedBytes,
      phoneAssigned: phoneChunks.reduce((sum, c) => sum + bytes(c), 0), phoneAcked, phoneBytes: phoneAcked, pcBytes: committedBytes - phoneAcked,
      speeds: { pc: running ? 2.5 * MB : null }, chunks, elapsedMs: d.step * 500,
      accounting: { phoneChunks: phoneChunks.length, duplicateBytes: 0, reassigned: 0, rejectedChunks: 0, phoneRetries: 0, stalls: 0, urlRefreshes: 0, verifyFailures: 0 },
      timing: { pcActiveMs: d.step * 500, waitingForPhoneMs: 800, queueMs: 300, phoneDownloadMs: d.step * 400, discoverMs: 600, usbMs: 2000, usbBytes: phoneAcked, verifyMs: 400, writeMs: 200 },
      releases: [], error: null, phoneIdle: null, timeSaved: d.state === 'completed' ? TIME_SAVED : null,
    };
  };

  const snapshot = () => {
    advance();
    const running = download !== null && download.state === 'downloading' && active && enabled && !paused;
    const link = pending ? 'pairing' : !active ? 'disconnected' : paused ? 'paused' : running ? 'downloading' : 'ready';
    return {
      source: 'native',
      updatedAt: Date.now(),
      link,
      enabled,
      pairingCode: pending?.code ?? null,
      device: active ? { deviceId: 'phone-1', name: phone.name, os: phone.os, appVersion: phone.appVersion } : null,
      account,
      coordination: { connected: account.signedIn, error: null, phoneOnline: active || pending !== null },
      usb: { connected: active, label: active ? phone.usbLabel : null },
      network: {
        independence: active ? (given.independence ?? 'separate') : 'unknown',
        pc: { transport: 'ethernet', gateway: null },
        phone: active ? { workerTransport: 'cellular', metered: true, roaming: false, signalLevel: 3, operator: phone.operator, notReady: [] } : null,
        sameNetworkAcknowledged: acknowledged,
      },
      speeds: { pc: running ? 2.5 * MB : null, phoneMobile: running ? 3.5 * MB : null, phoneUsb: running ? 3 * MB : null },
      activeSessions: running ? 1 : 0,
      downloads: download ? [report(download)] : [],
      error: null,
    };
  };

  const command = (name: unknown): null => {
    switch (name) {
      case 'pause': paused = true; return null;
      case 'resume': paused = false; return null;
      case 'enable':
        enabled = true;
        if (active) startDownload();
        return null;
      case 'disable': enabled = false; return null;
      case 'disconnect':
      case 'forget_phone': active = false; return null;
      case 'approve_pairing':
        if (!pending) throw 'No pairing request is waiting';
        pending.approvedHere = true;
        return null;
      case 'reject_pairing':
        if (!pending) throw 'No pairing request is waiting';
        pending = null; // the phone is told "pair_no" and stops asking
        return null;
      case 'acknowledge_same_network': acknowledged = true; return null;
      default: throw 'Unknown Relay command';
    }
  };

  return {
    relay_snapshot: snapshot,
    relay_command: (a) => command(a.command),
  };
}
