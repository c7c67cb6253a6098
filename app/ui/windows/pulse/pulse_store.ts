// The pulse strip's state: cards, the dismissed set, hovering, the expanded card and compact mode.
// Reconciled from the item store before every paint that follows a change; the expiry timer runs
// on the pages' clock and stops while the strip is paused (hovered or a card expanded).

import { createStore } from 'zustand';
import { after, now } from '../../shell/clock';
import type { DownloadItem, JobProgress } from '../../shell/records/generated';
import { activeStatuses } from '../../shell/records/active';
import { dismissCard, dropExpired, nextExpiry, reconcileCards, shiftEnds, statusOf, type PulseCard } from './pulse_cards';

export const COMPACT_KEY = 'vandu.pulse.compact';

export interface PulseState {
  cards: readonly PulseCard[];
  dismissed: ReadonlySet<string>;
  hovering: boolean;
  expanded: string | null;
  compact: boolean;
  pausedSince: number | null;
}

export interface PulseSource {
  items: Readonly<Record<string, DownloadItem>>;
  progress: Readonly<Record<string, JobProgress>>;
}

function readCompact(): boolean {
  try {
    return localStorage.getItem(COMPACT_KEY) === '1';
  } catch {
    return false;
  }
}

function writeCompact(on: boolean): void {
  try {
    localStorage.setItem(COMPACT_KEY, on ? '1' : '0');
  } catch {
    // not kept: the strip still switches
  }
}

export function createPulseStore(source: () => PulseSource) {
  const store = createStore<PulseState>()(() => ({
    cards: [], dismissed: new Set<string>(), hovering: false, expanded: null, compact: readCompact(), pausedSince: null,
  }));
  let cancelExpiry: (() => void) | null = null;

  const paused = (s: PulseState) => s.hovering || s.expanded !== null;

  const armExpiry = () => {
    cancelExpiry?.();
    cancelExpiry = null;
    const s = store.getState();
    if (paused(s)) return;
    const at = nextExpiry(s.cards, now());
    if (at === null) return;
    cancelExpiry = after(Math.max(0, at - now()), () => {
      cancelExpiry = null;
      const cards = dropExpired(store.getState().cards, now());
      if (cards !== store.getState().cards) store.setState({ cards });
      armExpiry();
    });
  };

  // Starts or ends a pause after a change of hovering or the expanded card.
  const pauseStep = (change: Partial<PulseState>) => {
    const before = store.getState();
    const next = { ...before, ...change };
    const wasPaused = paused(before);
    const isPaused = paused(next);
    if (!wasPaused && isPaused) change.pausedSince = now();
    else if (wasPaused && !isPaused) {
      change.cards = shiftEnds(before.cards, now() - (before.pausedSince ?? now()));
      change.pausedSince = null;
    }
    store.setState(change);
    armExpiry();
  };

  return {
    store,
    sync(): void {
      const { items, progress } = source();
      const s = store.getState();
      const next = reconcileCards(s.cards, s.dismissed, items, progress, now());
      if (next.cards !== s.cards || next.dismissed !== s.dismissed) {
        store.setState({ cards: next.cards, dismissed: next.dismissed });
        armExpiry();
      }
    },
    setHovering(hovering: boolean): void {
      if (store.getState().hovering !== hovering) pauseStep({ hovering });
    },
    setExpanded(expanded: string | null): void {
      if (store.getState().expanded !== expanded) pauseStep({ expanded });
    },
    setCompact(compact: boolean): void {
      writeCompact(compact);
      if (compact) pauseStep({ compact, expanded: null });
      else store.setState({ compact });
    },
    dismiss(id: string): void {
      const { items, progress } = source();
      const item = items[id];
      const s = store.getState();
      const active = !!item && activeStatuses.has(statusOf(item, progress));
      store.setState(dismissCard(s.cards, s.dismissed, id, active));
      if (s.expanded === id) pauseStep({ expanded: null });
      else armExpiry();
    },
    stop(): void {
      cancelExpiry?.();
      cancelExpiry = null;
    },
  };
}

export type PulseStore = ReturnType<typeof createPulseStore>;
