// The page's copy of the phone relay's status, as `relay_snapshot` returns it, and the
// rules for reading it: its defaults, which of its downloads are live, and when it is fresh.

export type RelayLink =
  | 'disconnected' | 'connecting' | 'pairing' | 'paired' | 'ready' | 'downloading' | 'paused' | 'failed';

export type NetworkIndependence = 'separate' | 'likely_same' | 'uncertain' | 'unknown' | 'no_network';

export interface RelayDevice {
  deviceId: string;
  name: string;
  os: string;
  appVersion: string;
}

export interface RelayPhoneNetwork {
  workerTransport?: string | null;
  operator?: string | null;
  metered?: boolean;
  roaming?: boolean;
  signalLevel?: number | null;
  notReady?: string[];
}

export interface RelayNetwork {
  independence: NetworkIndependence | string;
  pc: { transport?: string | null } | null;
  phone: RelayPhoneNetwork | null;
  sameNetworkAcknowledged: boolean;
}

export interface RelaySpeeds {
  pc: number | null;
  phoneMobile: number | null;
  phoneUsb: number | null;
}

export type RelayChunkState =
  | 'assigned' | 'downloading' | 'downloaded' | 'transferring' | 'received' | 'verified' | 'committed' | 'failed';

export interface RelayChunk {
  id: string | number;
  worker: 'phone' | 'pc' | string;
  state: RelayChunkState | string;
  start: number;
  end: number;
  downloaded?: number;
  delivered?: number;
  phase?: string | null;
  retries?: number;
  reason?: string | null;
}

export interface RelayAccounting {
  phoneChunks?: number;
  duplicateBytes?: number;
  reassigned?: number;
  rejectedChunks?: number;
  phoneRetries?: number;
  stalls?: number;
  urlRefreshes?: number;
  verifyFailures?: number;
}

export interface TimeSaved {
  confidence: 'insufficient' | 'estimate' | string;
  withoutSecs: number | null;
  withSecs: number | null;
  savedSecs: number | null;
  percent: number | null;
}

export interface RelayDownload {
  id: string;
  itemId: string;
  fileName?: string;
  state: 'downloading' | 'assembling' | 'verifying' | 'completed' | 'paused' | 'failed' | string;
  totalSize?: number;
  committedBytes?: number;
  phoneAssigned?: number;
  phoneAcked?: number;
  phoneBytes?: number | null;
  pcBytes?: number | null;
  speeds?: { pc?: number | null };
  chunks?: RelayChunk[];
  accounting?: RelayAccounting;
  timing?: Record<string, number>;
  elapsedMs?: number;
  releases?: string[];
  error?: string | null;
  phoneIdle?: string | null;
  timeSaved?: TimeSaved | null;
}

export interface RelaySnapshot {
  /** `unavailable` when the relay service does not run; anything else means it runs. */
  source: string;
  /** Why it is unavailable. */
  sourceDetail?: string;
  link: RelayLink | string;
  enabled: boolean;
  pairingCode: string | null;
  device: RelayDevice | null;
  account?: { signedIn: boolean; email: string | null };
  coordination: { connected: boolean; phoneOnline: boolean };
  usb: { connected: boolean; label: string };
  network: RelayNetwork;
  speeds: RelaySpeeds;
  activeSessions?: number;
  downloads: RelayDownload[];
  error: string | null;
  /** Epoch ms of the snapshot. */
  updatedAt: number;
}

export const RELAY_NOT_BUILT = "The Relay USB transport isn't built into this version of Vandu yet.";
export const RELAY_CHECKING = 'Checking…';
/** A snapshot older than this (by when it was received) no longer splits speeds. */
export const FRESH_FOR_MS = 3000;

export function unavailableSnapshot(sourceDetail: string): RelaySnapshot {
  return {
    source: 'unavailable',
    sourceDetail,
    link: 'disconnected',
    enabled: false,
    pairingCode: null,
    device: null,
    coordination: { connected: false, phoneOnline: false },
    usb: { connected: false, label: '' },
    network: { independence: 'unknown', pc: null, phone: null, sameNetworkAcknowledged: false },
    speeds: { pc: null, phoneMobile: null, phoneUsb: null },
    downloads: [],
    error: null,
    updatedAt: 0,
  };
}

type Loose = Record<string, unknown>;
const isRecord = (v: unknown): v is Loose => typeof v === 'object' && v !== null && !Array.isArray(v);
const overlay = <T extends object>(defaults: T, given: unknown): T =>
  (isRecord(given) ? { ...defaults, ...given } : defaults);

/**
 * What the back end sent, over the defaults: nested records key by key, a list of downloads
 * only when it is a list. A missing or unavailable source gives the unavailable default.
 */
export function normaliseSnapshot(raw: unknown): RelaySnapshot {
  const given: Loose = isRecord(raw) ? raw : {};
  if (typeof given.source !== 'string' || given.source === 'unavailable') {
    return unavailableSnapshot(typeof given.sourceDetail === 'string' ? given.sourceDetail : RELAY_NOT_BUILT);
  }
  const defaults = unavailableSnapshot('');
  delete defaults.sourceDetail;
  return {
    ...defaults,
    ...(given as Partial<RelaySnapshot>),
    coordination: overlay(defaults.coordination, given.coordination),
    usb: overlay(defaults.usb, given.usb),
    network: overlay(defaults.network, given.network),
    speeds: overlay(defaults.speeds, given.speeds),
    downloads: Array.isArray(given.downloads) ? (given.downloads as RelayDownload[]) : [],
  };
}

export const isAvailable = (snap: RelaySnapshot): boolean => snap.source !== 'unavailable';

/** Downloading, with some chunk neither committed nor failed. */
export function isLiveDownload(d: RelayDownload): boolean {
  return d.state === 'downloading' &&
    (d.chunks ?? []).some((c) => c.state !== 'committed' && c.state !== 'failed');
}

export function liveDownloads(snap: RelaySnapshot): RelayDownload[] {
  return snap.downloads.filter(isLiveDownload);
}

/** Available and received less than three seconds ago. */
export function isFresh(snap: RelaySnapshot, receivedAt: number, now: number): boolean {
  return isAvailable(snap) && now - receivedAt < FRESH_FOR_MS;
}

/** Chunks a worker is busy with. */
export function busyChunks(d: RelayDownload): number {
  return (d.chunks ?? []).filter((c) => c.state === 'downloading' || c.state === 'assigned').length;
}
