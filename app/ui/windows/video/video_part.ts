// The part of a video the window may keep: whether one can be chosen, the chapters, the section
// sent, and the timeline's arithmetic (pointer to seconds, dragging, the handles' bounds).

import type { Chapter, Probe } from '../../shell/records/generated';
import { coversWholeVideo, normaliseRange, rangeSize, t, untitledChapterNumber, type TimeRange } from '../../texts';

export type PartMode = 'whole' | 'part';

const LIVE_STATUSES = new Set(['is_live', 'is_upcoming', 'post_live']);

/** A video that is live, about to be, or just was. */
export function isLive(probe: Probe | null): boolean {
  return probe?.kind === 'video' && (probe.isLive || LIVE_STATUSES.has(probe.liveStatus ?? ''));
}

/** A finished video's length in whole seconds (at least 1); 0 for a live one, a playlist or none. */
export function totalSeconds(probe: Probe | null): number {
  if (probe?.kind !== 'video' || isLive(probe) || probe.duration === null || !Number.isFinite(probe.duration)) return 0;
  return Math.max(1, Math.round(probe.duration));
}

/** A part can be chosen of a video longer than a second. */
export const canChoosePart = (total: number): boolean => total > 1;

/** The probe's chapters that end after they start. */
export function chaptersOf(probe: Probe | null): Chapter[] {
  return probe?.kind === 'video' ? probe.chapters.filter((c) => c.end > c.start) : [];
}

/** The part to send: the chosen one while a part is chosen, unless it is the whole video. */
export function sectionToSend(mode: PartMode, part: TimeRange | null, total: number): TimeRange | null {
  if (mode !== 'part' || part === null || !canChoosePart(total) || coversWholeVideo(part, total)) return null;
  return part;
}

/** "Chapter 3" for an untitled chapter (its own number, else its place), else the trimmed title. */
export function chapterName(title: string, place: number): string {
  const trimmed = title.trim();
  if (trimmed === '') return t('Chapter {number}', { number: place });
  const number = untitledChapterNumber(trimmed);
  return number === null ? trimmed : t('Chapter {number}', { number });
}

/** The chapter's range as the window chooses it. */
export const chapterRange = (chapter: Chapter, total: number): TimeRange => normaliseRange(chapter, total);

export const sameRange = (a: TimeRange | null, b: TimeRange | null): boolean =>
  a !== null && b !== null && a.start === b.start && a.end === b.end;

/** A pointer at `x` over a track from `left`, `width` wide, in whole seconds of `total`. */
export function pointerSeconds(x: number, left: number, width: number, total: number): number {
  if (!(width > 0)) return 0;
  return Math.min(Math.max(Math.round(((x - left) / width) * total), 0), total);
}

export type Handle = 'start' | 'end';

/** A handle dragged to `at`: the start stays a second before the end, the end a second after the start. */
export function dragHandle(range: TimeRange, handle: Handle, at: number, total: number): TimeRange {
  if (handle === 'start') return { start: Math.min(Math.max(at, 0), range.end - 1), end: range.end };
  return { start: range.start, end: Math.max(Math.min(at, total), range.start + 1) };
}

/** The handle nearer to `at` (the start on a tie), which a press on the track moves. */
export function nearerHandle(range: TimeRange, at: number): Handle {
  return Math.abs(at - range.start) <= Math.abs(at - range.end) ? 'start' : 'end';
}

// Below this width in pixels, the two handles of a range sit on one another.
export const NARROW_RANGE_PX = 12;
// A press on a narrow range picks its handle by the first movement of at least this many pixels.
export const PICK_MOVE_PX = 2;

/** The handle a movement of `dx` pixels from a press on a narrow range picks; none yet. */
export function pickedHandle(dx: number): Handle | null {
  if (Math.abs(dx) < PICK_MOVE_PX) return null;
  return dx < 0 ? 'start' : 'end';
}

/** The bounds a handle ranges over with the keyboard. */
export function handleBounds(range: TimeRange, handle: Handle, total: number): { min: number; max: number } {
  return handle === 'start' ? { min: 0, max: range.end - 1 } : { min: range.start + 1, max: total };
}

/** The part's share of the choice's estimated size, by the probe's duration (else the total); none unless both are known. */
export function partSize(part: TimeRange, estSize: number | null | undefined, duration: number | null | undefined, total: number): number | null {
  return rangeSize(part, estSize, duration ?? total);
}
