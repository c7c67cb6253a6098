// The Updates section's history: the newest 12 entries, newest first, each with its title, its
// detail, its outcome and time, and the colour of the outcome.

import type { JsonValue } from '../../shell/records/generated';
import { formatDate } from '../../texts/format/time';
import { markText, t } from '../../texts';

export const HISTORY_SHOWN = 12;

export type HistoryRow = { title: string; detail: string | null; right: string; tone: 'ok' | 'bad' | 'plain' };

const OUTCOMES: Record<string, string> = {
  installing: markText('Installing'),
  installed: markText('Installed'),
  failed: markText('Failed'),
  rejected: markText('Rejected'),
};

const text = (value: unknown): string | null => (typeof value === 'string' ? value : null);

// An entry's `at` as Unix seconds: a number or a text of one, and positive; otherwise none.
export function entrySeconds(at: unknown): number | null {
  const seconds = typeof at === 'number' ? at : typeof at === 'string' && /^\d+$/.test(at) ? Number(at) : NaN;
  return Number.isFinite(seconds) && seconds > 0 ? seconds : null;
}

export function historyRows(history: readonly JsonValue[], now: number): HistoryRow[] {
  return history.slice(-HISTORY_SHOWN).reverse().map((value) => {
    const entry = (value && typeof value === 'object' && !Array.isArray(value) ? value : {}) as Record<string, unknown>;
    const version = text(entry.version) ?? '';
    const from = text(entry.from);
    const channel = text(entry.channel);
    const outcome = text(entry.outcome) ?? '';
    const seconds = entrySeconds(entry.at);
    const title = `${version}${from ? ` ← ${from}` : ''}${channel ? ` · ${channel}` : ''}`;
    const shownOutcome = OUTCOMES[outcome] ? t(OUTCOMES[outcome]) : outcome;
    const when = seconds === null ? '—' : formatDate(seconds * 1000, now);
    const tone = outcome === 'installed' ? 'ok' : outcome === 'failed' || outcome === 'rejected' ? 'bad' : 'plain';
    return { title, detail: text(entry.detail), right: `${shownOutcome} · ${when}`, tone };
  });
}
