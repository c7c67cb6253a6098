// Ranges of a video in whole seconds, and the clock texts the time fields accept.

export interface TimeRange {
  start: number;
  end: number;
}

/** Start rounded into 0 … total − 1; end rounded, at most total and at least start + 1. */
export function normaliseRange(range: TimeRange, total: number): TimeRange {
  const start = Math.min(Math.max(Math.round(range.start), 0), Math.max(total - 1, 0));
  const end = Math.max(Math.min(Math.round(range.end), total), start + 1);
  return { start, end };
}

/** The start moved to t; a start at or past the end carries the range along. */
export function moveRangeStart(range: TimeRange, t: number, total: number): TimeRange {
  const moved = t < range.end ? { start: t, end: range.end } : { start: t, end: t + (range.end - range.start) };
  return normaliseRange(moved, total);
}

/** The end moved to t; an end at or before the start carries the range along. */
export function moveRangeEnd(range: TimeRange, t: number, total: number): TimeRange {
  const moved = t > range.start ? { start: range.start, end: t } : { start: t - (range.end - range.start), end: t };
  return normaliseRange(moved, total);
}

/** The first chapter when there are chapters, else the first minute (or the whole of a shorter video). */
export function firstRange(chapters: readonly TimeRange[], total: number): TimeRange {
  const first = chapters[0];
  return normaliseRange(first ? { start: first.start, end: first.end } : { start: 0, end: Math.min(60, total) }, total);
}

export function coversWholeVideo(range: TimeRange, total: number): boolean {
  return range.start <= 0 && range.end >= total;
}

/** The full size scaled by the range's share of the duration; none unless both are known. */
export function rangeSize(range: TimeRange, fullSize: number | null | undefined, duration: number | null | undefined): number | null {
  if (!fullSize || !duration || !(duration > 0)) return null;
  return Math.round((fullSize * (range.end - range.start)) / duration);
}

const UNTITLED_CHAPTER = /^<Untitled Chapter (\d+)>$/;

/** The number of a chapter titled "<Untitled Chapter N>"; none for any other title. */
export function untitledChapterNumber(title: string): number | null {
  const match = UNTITLED_CHAPTER.exec(title.trim());
  return match ? Number(match[1]) : null;
}

export interface StepKey {
  key: string;
  shiftKey?: boolean;
}

/** The value after a key press in a field between min and max; none for a key that does not step. */
export function stepValue(value: number, event: StepKey, min: number, max: number): number | null {
  const small = event.shiftKey ? 10 : 1;
  let next: number;
  switch (event.key) {
    case 'ArrowLeft': case 'ArrowDown': next = value - small; break;
    case 'ArrowRight': case 'ArrowUp': next = value + small; break;
    case 'PageDown': next = value - 10; break;
    case 'PageUp': next = value + 10; break;
    case 'Home': next = min; break;
    case 'End': next = max; break;
    default: return null;
  }
  return Math.min(Math.max(next, min), max);
}

const CLOCK_TEXT = /^(\d+)((?::\d{1,2}){0,2})(\.\d+)?$/;

/** "1:23" → 83, "1:02:03.5" → 3724; none for anything else, or a group of 60 or more after the first. */
export function parseClock(text: string): number | null {
  const match = CLOCK_TEXT.exec(text.trim());
  if (!match) return null;
  const groups = (match[2] ?? '').split(':').slice(1).map(Number);
  if (groups.some((g) => g >= 60)) return null;
  const whole = groups.reduce((acc, g) => acc * 60 + g, Number(match[1]));
  return Math.round(whole + Number(match[3] ?? 0));
}

/** Whole seconds for display: rounded, at least 1. */
export function displaySeconds(seconds: number): number {
  return Math.max(1, Math.round(seconds));
}
