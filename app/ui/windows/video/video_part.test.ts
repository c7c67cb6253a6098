import { describe, expect, test } from 'vitest';
import { chapteredVideo, liveVideo, playlist, videoInfo } from '../../shell/bridge/mock/video_fixtures';
import { firstRange, moveRangeEnd, moveRangeStart, stepValue } from '../../texts';
import {
  canChoosePart, chapterName, chapterRange, chaptersOf, dragHandle, handleBounds, isLive, nearerHandle,
  pickedHandle, pointerSeconds, sectionToSend, totalSeconds,
} from './video_part';

describe('whether a part can be chosen', () => {
  test.each([
    { name: 'a 754.4 s video', probe: chapteredVideo, live: false, total: 754, part: true },
    { name: 'a live video', probe: liveVideo, live: true, total: 0, part: false },
    { name: 'an upcoming one with a duration', probe: videoInfo({ duration: 300, liveStatus: 'is_upcoming' }), live: true, total: 0, part: false },
    { name: 'one just ended', probe: videoInfo({ duration: 300, liveStatus: 'post_live' }), live: true, total: 0, part: false },
    { name: 'a recording of a live one', probe: videoInfo({ duration: 300, liveStatus: 'was_live' }), live: false, total: 300, part: true },
    { name: 'a video of 1.4 s', probe: videoInfo({ duration: 1.4 }), live: false, total: 1, part: false },
    { name: 'a video of 0.2 s', probe: videoInfo({ duration: 0.2 }), live: false, total: 1, part: false },
    { name: 'a video of 1.5 s', probe: videoInfo({ duration: 1.5 }), live: false, total: 2, part: true },
    { name: 'no duration', probe: videoInfo({ duration: null }), live: false, total: 0, part: false },
    { name: 'a playlist', probe: playlist, live: false, total: 0, part: false },
    { name: 'no probe', probe: null, live: false, total: 0, part: false },
  ])('$name: live $live, total $total, part $part', ({ probe, live, total, part }) => {
    expect(isLive(probe)).toBe(live);
    expect(totalSeconds(probe)).toBe(total);
    expect(canChoosePart(totalSeconds(probe))).toBe(part);
  });

  test('chapters that do not end after their start are left out', () => {
    const probe = videoInfo({ duration: 100, chapters: [{ start: 0, end: 10, title: 'A' }, { start: 10, end: 10, title: 'B' }, { start: 20, end: 15, title: 'C' }, { start: 20, end: 30, title: 'D' }] });
    expect(chaptersOf(probe).map((c) => c.title)).toEqual(['A', 'D']);
    expect(chaptersOf(playlist)).toEqual([]);
  });
});

describe('the section sent', () => {
  test.each([
    { mode: 'part', part: { start: 10, end: 60 }, total: 100, sent: { start: 10, end: 60 } },
    { mode: 'part', part: { start: 0, end: 100 }, total: 100, sent: null },
    { mode: 'part', part: { start: 0, end: 99 }, total: 100, sent: { start: 0, end: 99 } },
    { mode: 'part', part: { start: 1, end: 100 }, total: 100, sent: { start: 1, end: 100 } },
    { mode: 'whole', part: { start: 10, end: 60 }, total: 100, sent: null },
    { mode: 'part', part: null, total: 100, sent: null },
    { mode: 'part', part: { start: 0, end: 1 }, total: 1, sent: null },
    { mode: 'part', part: { start: 10, end: 20 }, total: 0, sent: null },
  ] as const)('$mode $part of $total → $sent', ({ mode, part, total, sent }) => {
    expect(sectionToSend(mode, part, total)).toEqual(sent);
  });

  test.each([
    { chapters: chaptersOf(chapteredVideo), total: 754, first: { start: 0, end: 62 } },
    { chapters: [], total: 754, first: { start: 0, end: 60 } },
    { chapters: [], total: 42, first: { start: 0, end: 42 } },
  ])('switching to a part starts on $first', ({ chapters, total, first }) => {
    expect(firstRange(chapters, total)).toEqual(first);
  });

  test.each([
    { bound: 'start', at: 30, range: { start: 20, end: 40 }, after: { start: 30, end: 40 } },
    { bound: 'start', at: 50, range: { start: 20, end: 40 }, after: { start: 50, end: 70 } },
    { bound: 'start', at: 95, range: { start: 20, end: 40 }, after: { start: 95, end: 100 } },
    { bound: 'start', at: 120, range: { start: 20, end: 40 }, after: { start: 99, end: 100 } },
    { bound: 'end', at: 80, range: { start: 20, end: 40 }, after: { start: 20, end: 80 } },
    { bound: 'end', at: 20, range: { start: 20, end: 40 }, after: { start: 0, end: 20 } },
    { bound: 'end', at: 150, range: { start: 20, end: 40 }, after: { start: 20, end: 100 } },
    { bound: 'end', at: 0, range: { start: 20, end: 40 }, after: { start: 0, end: 1 } },
  ])('committing the $bound at $at of $range → $after', ({ bound, at, range, after }) => {
    expect(bound === 'start' ? moveRangeStart(range, at, 100) : moveRangeEnd(range, at, 100)).toEqual(after);
  });
});

describe('the timeline', () => {
  test.each([
    { x: 100, seconds: 0 },
    { x: 50, seconds: 0 },
    { x: 300, seconds: 377 },
    { x: 301, seconds: 379 },
    { x: 500, seconds: 754 },
    { x: 900, seconds: 754 },
  ])('pointer at $x over 100…500 of 754 s → $seconds', ({ x, seconds }) => {
    expect(pointerSeconds(x, 100, 400, 754)).toBe(seconds);
  });

  test('a track without width maps to 0', () => {
    expect(pointerSeconds(10, 0, 0, 100)).toBe(0);
  });

  test.each([
    { handle: 'start', at: 5, after: { start: 5, end: 40 } },
    { handle: 'start', at: 45, after: { start: 39, end: 40 } },
    { handle: 'start', at: -3, after: { start: 0, end: 40 } },
    { handle: 'end', at: 90, after: { start: 20, end: 90 } },
    { handle: 'end', at: 10, after: { start: 20, end: 21 } },
    { handle: 'end', at: 130, after: { start: 20, end: 100 } },
  ] as const)('dragging the $handle of 20–40 to $at → $after', ({ handle, at, after }) => {
    expect(dragHandle({ start: 20, end: 40 }, handle, at, 100)).toEqual(after);
  });

  test.each([
    { at: 10, handle: 'start' },
    { at: 30, handle: 'start' },
    { at: 31, handle: 'end' },
    { at: 70, handle: 'end' },
  ])('a press on the track at $at of 20–40 moves the $handle', ({ at, handle }) => {
    expect(nearerHandle({ start: 20, end: 40 }, at)).toBe(handle);
  });

  test.each([
    { dx: 0, handle: null }, { dx: 1.5, handle: null }, { dx: -1.9, handle: null },
    { dx: -2, handle: 'start' }, { dx: 2, handle: 'end' }, { dx: 7, handle: 'end' },
  ])('a narrow range after moving $dx px picks $handle', ({ dx, handle }) => {
    expect(pickedHandle(dx)).toBe(handle);
  });

  // The bounds of each handle on 20–40 of 100 s, as the keys meet them.
  test.each([
    { handle: 'start', key: 'Home', shiftKey: false, value: 0 },
    { handle: 'start', key: 'End', shiftKey: false, value: 39 },
    { handle: 'start', key: 'ArrowUp', shiftKey: true, value: 30 },
    { handle: 'end', key: 'Home', shiftKey: false, value: 21 },
    { handle: 'end', key: 'End', shiftKey: false, value: 100 },
    { handle: 'end', key: 'PageDown', shiftKey: false, value: 30 },
  ] as const)('$handle: $key (shift $shiftKey) → $value', ({ handle, key, shiftKey, value }) => {
    const range = { start: 20, end: 40 };
    const { min, max } = handleBounds(range, handle, 100);
    expect(stepValue(range[handle], { key, shiftKey }, min, max)).toBe(value);
  });

  test('the start steps no further than a second before the end', () => {
    const range = { start: 38, end: 40 };
    const { min, max } = handleBounds(range, 'start', 100);
    expect(stepValue(38, { key: 'ArrowRight', shiftKey: true }, min, max)).toBe(39);
  });
});

describe('chapters', () => {
  test.each([
    { title: '<Untitled Chapter 3>', place: 1, name: 'Chapter 3' },
    { title: '  <Untitled Chapter 12>  ', place: 1, name: 'Chapter 12' },
    { title: '   ', place: 4, name: 'Chapter 4' },
    { title: '', place: 2, name: 'Chapter 2' },
    { title: '  The harbour ', place: 2, name: 'The harbour' },
    { title: '<Untitled Chapter>', place: 5, name: '<Untitled Chapter>' },
  ])('"$title" at $place → "$name"', ({ title, place, name }) => {
    expect(chapterName(title, place)).toBe(name);
  });

  test('a chapter chip selects its range, normalised', () => {
    expect(chapterRange({ start: 62, end: 301.5, title: '' }, 754)).toEqual({ start: 62, end: 302 });
    expect(chapterRange({ start: 540, end: 754.4, title: '' }, 754)).toEqual({ start: 540, end: 754 });
  });
});
