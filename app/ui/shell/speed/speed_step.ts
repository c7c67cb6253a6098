// One step of the live speed sampler: raw speeds from the items' progress and the relay
// status, smoothed toward, with the peak. Pure: time and inputs come as arguments.
import { isFresh, liveDownloads, type RelaySnapshot } from './relay_snapshot';

export interface ProgressEntry {
  speed?: number | null;
  status: string;
}

/** What the sampler reads of the item store. */
export interface ProgressSource {
  progress: Readonly<Record<string, ProgressEntry>>;
  items: Readonly<Record<string, { trashed?: boolean }>>;
}

export interface RawSpeeds {
  pc: number;
  phone: number | null;
  usb: number | null;
  combined: number;
}

export interface SpeedState {
  /** Smoothed bytes per second. */
  pc: number | null;
  phone: number | null;
  usb: number | null;
  combined: number | null;
  peak: number;
  /** Live relay downloads exist (in a fresh snapshot). */
  relay: boolean;
  sessions: number;
  /** Progress entries with a speed above 0. */
  active: number;
  raw: RawSpeeds;
}

/** What the sampler keeps between steps besides its state. */
export interface StepMemory {
  lastStepAt: number | null;
  zeroSince: number | null;
}

export const FALLING_TIME_CONSTANT_S = 0.35;
export const RISING_TIME_CONSTANT_S = 1.5;
export const PEAK_KEPT_MS = 30_000;
const FIRST_STEP_S = 0.25;
const LONGEST_STEP_S = 2;

/** Before the first step: nothing measured, so the first step takes the raw values as they are. */
export const START_SPEEDS: SpeedState = {
  pc: null, phone: null, usb: null, combined: null, peak: 0, relay: false, sessions: 0, active: 0,
  raw: { pc: 0, phone: null, usb: null, combined: 0 },
};

export function smoothToward(previous: number | null, raw: number | null, dt: number): number | null {
  if (raw === null) return null;
  if (previous === null) return raw;
  const tau = raw === 0 ? FALLING_TIME_CONSTANT_S : RISING_TIME_CONSTANT_S;
  const next = previous + (raw - previous) * (1 - Math.exp(-dt / tau));
  return Math.abs(next - raw) <= 1 ? raw : next;
}

export interface RelayView {
  snap: RelaySnapshot;
  receivedAt: number;
}

export function speedStep(
  previous: SpeedState,
  memory: StepMemory,
  source: ProgressSource,
  relayView: RelayView,
  now: number,
): { state: SpeedState; memory: StepMemory } {
  const dt = memory.lastStepAt === null ? FIRST_STEP_S : Math.min(LONGEST_STEP_S, Math.max(0, (now - memory.lastStepAt) / 1000));
  const fresh = isFresh(relayView.snap, relayView.receivedAt, now);
  const live = fresh ? liveDownloads(relayView.snap) : [];
  const relayPc = new Map<string, number>();
  for (const d of live) relayPc.set(d.itemId, (relayPc.get(d.itemId) ?? 0) + (d.speeds?.pc ?? 0));

  let sum = 0;
  let pcActive = false;
  let active = 0;
  for (const [id, entry] of Object.entries(source.progress)) {
    if (source.items[id]?.trashed) continue;
    const own = entry.speed ?? 0;
    if (own > 0) active += 1;
    if (own > 0 || entry.status === 'downloading') pcActive = true;
    sum += relayPc.get(id) ?? own;
  }
  const relay = live.length > 0;
  const speeds = relayView.snap.speeds;
  const rawPc = pcActive || relay ? sum : 0;
  const rawPhone = relay ? speeds.phoneMobile : null;
  const raw: RawSpeeds = {
    pc: rawPc,
    phone: rawPhone,
    usb: relay ? speeds.phoneUsb : null,
    combined: rawPc + (rawPhone ?? 0),
  };

  const combined = smoothToward(previous.combined, raw.combined, dt);
  const zeroSince = raw.combined === 0 ? (memory.zeroSince ?? now) : null;
  const peak = zeroSince !== null && now - zeroSince > PEAK_KEPT_MS ? 0 : Math.max(previous.peak, combined ?? 0);

  return {
    state: {
      pc: smoothToward(previous.pc, raw.pc, dt),
      phone: smoothToward(previous.phone, raw.phone, dt),
      usb: smoothToward(previous.usb, raw.usb, dt),
      combined,
      peak,
      relay,
      sessions: fresh ? (relayView.snap.activeSessions ?? live.length) : 0,
      active,
      raw,
    },
    memory: { lastStepAt: now, zeroSince },
  };
}

const RAW_KEYS = ['pc', 'phone', 'usb', 'combined'] as const;
const STATE_KEYS = ['pc', 'phone', 'usb', 'combined', 'peak', 'relay', 'sessions', 'active'] as const;

export function sameSpeeds(a: SpeedState, b: SpeedState): boolean {
  return STATE_KEYS.every((k) => a[k] === b[k]) && RAW_KEYS.every((k) => a.raw[k] === b.raw[k]);
}
