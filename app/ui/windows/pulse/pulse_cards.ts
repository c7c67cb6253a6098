// The pulse strip's cards: one per running download, and finished ones that linger a few seconds.
// Pure functions of the item store's items and progress and the time now; an unchanged
// reconciliation gives back the same arrays, so nothing re-renders.

import { activeStatuses } from '../../shell/records/active';
import type { DownloadItem, DownloadStatus, JobProgress } from '../../shell/records/generated';

export type CardPhase = 'active' | 'done' | 'failed';

export interface PulseCard {
  id: string;
  since: number;
  phase: CardPhase;
  endedAt?: number;
}

export const DONE_STAY_MS = 5000;
export const FAILED_STAY_MS = 10000;
export const EXPIRY_SLACK_MS = 16;
export const CLOSE_AFTER_MS = 90000;
export const ACTIVE_SHOWN = 3;
export const STACK_DRAWN = 3;
export const FINAL_FROM_PCT = 99.95;

type Items = Readonly<Record<string, DownloadItem>>;
type Progress = Readonly<Record<string, JobProgress>>;

export const statusOf = (item: DownloadItem, progress: Progress): DownloadStatus => progress[item.id]?.status ?? item.status;

const activeNow = (item: DownloadItem, progress: Progress) => activeStatuses.has(statusOf(item, progress));

export interface Reconciled {
  cards: PulseCard[];
  dismissed: ReadonlySet<string>;
}

export function reconcileCards(
  cards: readonly PulseCard[],
  dismissed: ReadonlySet<string>,
  items: Items,
  progress: Progress,
  now: number,
): { cards: readonly PulseCard[]; dismissed: ReadonlySet<string> } {
  let changed = false;
  const next: PulseCard[] = [];
  for (const card of cards) {
    const item = items[card.id];
    if (!item || item.trashed) {
      changed = true;
      continue;
    }
    const status = statusOf(item, progress);
    if (activeStatuses.has(status)) {
      if (card.phase !== 'active' || card.endedAt !== undefined) {
        next.push({ id: card.id, since: card.since, phase: 'active' });
        changed = true;
        continue;
      }
    } else if (status === 'completed' || status === 'failed') {
      const phase: CardPhase = status === 'completed' ? 'done' : 'failed';
      if (card.phase !== phase || card.endedAt === undefined) {
        next.push({ id: card.id, since: card.since, phase, endedAt: now });
        changed = true;
        continue;
      }
    }
    next.push(card);
  }

  let keptDismissed = dismissed;
  for (const id of dismissed) {
    const item = items[id];
    if (!item || !activeNow(item, progress)) {
      if (keptDismissed === dismissed) keptDismissed = new Set(dismissed);
      (keptDismissed as Set<string>).delete(id);
    }
  }

  const carded = new Set(next.map((c) => c.id));
  for (const item of Object.values(items)) {
    if (item.trashed || item.kind === 'torrent' || keptDismissed.has(item.id) || carded.has(item.id)) continue;
    if (!activeNow(item, progress)) continue;
    next.push({ id: item.id, since: now, phase: 'active' });
    changed = true;
  }
  return { cards: changed ? next : cards, dismissed: keptDismissed };
}

const stayOf = (card: PulseCard) => (card.phase === 'failed' ? FAILED_STAY_MS : DONE_STAY_MS);

const isFinished = (card: PulseCard): card is PulseCard & { endedAt: number } =>
  card.phase !== 'active' && card.endedAt !== undefined;

// When the next finished card's time is up (with the timer's slack), or null when none will be.
export function nextExpiry(cards: readonly PulseCard[], now: number): number | null {
  let earliest: number | null = null;
  for (const card of cards) {
    if (!isFinished(card)) continue;
    const at = Math.max(now, card.endedAt + stayOf(card));
    if (earliest === null || at < earliest) earliest = at;
  }
  return earliest === null ? null : earliest + EXPIRY_SLACK_MS;
}

// Every finished card whose time is up goes.
export function dropExpired(cards: readonly PulseCard[], now: number): readonly PulseCard[] {
  const kept = cards.filter((card) => !isFinished(card) || card.endedAt + stayOf(card) > now);
  return kept.length === cards.length ? cards : kept;
}

// A pause of the given length moves every end time later, so each card keeps the time it had left.
export function shiftEnds(cards: readonly PulseCard[], pausedMs: number): readonly PulseCard[] {
  if (pausedMs <= 0 || !cards.some(isFinished)) return cards;
  return cards.map((card) => (isFinished(card) ? { ...card, endedAt: card.endedAt + pausedMs } : card));
}

// The cards on screen: the newest three active ones by start (the newest last) and the finished
// ones, newest first.
export function shownCards(cards: readonly PulseCard[]): { active: PulseCard[]; finished: PulseCard[] } {
  const active = cards.filter((c) => c.phase === 'active').sort((a, b) => a.since - b.since).slice(-ACTIVE_SHOWN);
  const finished = cards.filter(isFinished).sort((a, b) => b.endedAt - a.endedAt);
  return { active, finished };
}

export function dismissCard(
  cards: readonly PulseCard[],
  dismissed: ReadonlySet<string>,
  id: string,
  itemActive: boolean,
): { cards: readonly PulseCard[]; dismissed: ReadonlySet<string> } {
  return {
    cards: cards.filter((c) => c.id !== id),
    dismissed: itemActive ? new Set([...dismissed, id]) : dismissed,
  };
}

export type CardLook = 'done' | 'failed' | 'final' | 'run';

export function cardLook(status: DownloadStatus, pct: number | null): CardLook {
  if (status === 'completed') return 'done';
  if (status === 'failed') return 'failed';
  if (status === 'processing' || (pct ?? 0) >= FINAL_FROM_PCT) return 'final';
  return 'run';
}

// "Saved to {folder}": the folder's last two pieces, joined with its own separator.
export function savedFolder(dir: string): string {
  const sep = dir.includes('/') ? '/' : dir.includes('\\') ? '\\' : '/';
  const pieces = dir.split(/[\\/]+/).filter((p) => p !== '');
  return pieces.slice(-2).join(sep);
}
