// One item's share of the relay's speed: its PC speed, and the phone speed split by the
// chunks each live download keeps busy.
import { busyChunks, isFresh, liveDownloads, type RelaySnapshot } from './relay_snapshot';

export interface SpeedSplitValues {
  pc: number;
  phone: number | null;
  combined: number;
}

/** None when the snapshot is stale or the item has no live relay download. */
export function relayItemSplitOf(snap: RelaySnapshot, receivedAt: number, now: number, itemId: string): SpeedSplitValues | null {
  if (!isFresh(snap, receivedAt, now)) return null;
  const live = liveDownloads(snap);
  const own = live.filter((d) => d.itemId === itemId);
  if (own.length === 0) return null;
  const pc = own.reduce((sum, d) => sum + (d.speeds?.pc ?? 0), 0);
  const mobile = snap.speeds.phoneMobile;
  let phone: number | null = null;
  if (mobile !== null) {
    const allBusy = live.reduce((sum, d) => sum + busyChunks(d), 0);
    const ownBusy = own.reduce((sum, d) => sum + busyChunks(d), 0);
    phone = allBusy === 0 ? 0 : (mobile * ownBusy) / allBusy;
  }
  return { pc, phone, combined: pc + (phone ?? 0) };
}
