// The lanes under the map: one per running connection, or one per torrent peer.

import type { ConnectionRow, TorrentPeerRow } from '../../shell/records/generated';
import { formatSize, t } from '../../texts';

export interface ConnectionLane {
  number: string;
  // The share of the segment fetched (0..1).
  fill: number;
  range: string;
  // Bytes per second; none for media segments.
  speed: number | null;
}

export interface Lanes<T> {
  lanes: T[];
  // How many were left out by the maximum.
  more: number;
}

const twoDigits = (index: number) => String(index + 1).padStart(2, '0');

export const activeSegments = (segments: readonly ConnectionRow[]): ConnectionRow[] => segments.filter((s) => s.state === 'active');

// The active segments in their order, up to `max` (none for no maximum).
export function connectionLanes(segments: readonly ConnectionRow[], mediaSegments: boolean, max?: number): Lanes<ConnectionLane> {
  const active = activeSegments(segments);
  const shown = max === undefined ? active : active.slice(0, max);
  return {
    lanes: shown.map((s, index) => ({
      number: twoDigits(index),
      fill: Math.min(1, Math.max(0, s.pos - s.start) / Math.max(1, s.end - s.start)),
      range: mediaSegments ? t('Segment {number}', { number: s.start + 1 }) : `${formatSize(s.start)}–${formatSize(s.end)}`,
      speed: mediaSegments ? null : s.speed,
    })),
    more: active.length - shown.length,
  };
}

export interface PeerLane {
  number: string;
  // The speed as a share of the fastest peer's (0..1).
  fill: number;
  name: string;
  tip: string;
  speed: number;
}

export function peerLanes(peers: readonly TorrentPeerRow[], max: number): Lanes<PeerLane> {
  const fastest = Math.max(1, ...peers.map((p) => p.speed));
  const shown = peers.slice(0, max);
  return {
    lanes: shown.map((p, index) => ({
      number: twoDigits(index),
      fill: Math.min(1, p.speed / fastest),
      name: p.client || p.address,
      tip: p.client ? `${p.client} · ${p.address}` : p.address,
      speed: p.speed,
    })),
    more: peers.length - shown.length,
  };
}
