import { describe, expect, test } from 'vitest';
import {
  coversWholeVideo, displaySeconds, firstRange, moveRangeEnd, moveRangeStart, normaliseRange, parseClock,
  rangeSize, stepValue, untitledChapterNumber,
} from './time_range';

const total = 100;

describe('ranges', () => {
  test.each([
    { range: { start: 10.4, end: 20.6 }, expected: { start: 10, end: 21 } },
    { range: { start: -5, end: 20 }, expected: { start: 0, end: 20 } },
    { range: { start: 150, end: 160 }, expected: { start: 99, end: 100 } },
    { range: { start: 30, end: 30 }, expected: { start: 30, end: 31 } },
    { range: { start: 30, end: 10 }, expected: { start: 30, end: 31 } },
  ])('normalise $range → $expected', ({ range, expected }) => {
    expect(normaliseRange(range, total)).toEqual(expected);
  });

  test.each([
    { move: 'start', t: 5, expected: { start: 5, end: 40 } },
    { move: 'start', t: 50, expected: { start: 50, end: 70 } },
    { move: 'start', t: 95, expected: { start: 95, end: 100 } },
    { move: 'end', t: 60, expected: { start: 20, end: 60 } },
    { move: 'end', t: 10, expected: { start: 0, end: 10 } },
    { move: 'end', t: 5, expected: { start: 0, end: 5 } },
  ])('move the $move of 20–40 to $t → $expected', ({ move, t, expected }) => {
    const range = { start: 20, end: 40 };
    expect(move === 'start' ? moveRangeStart(range, t, total) : moveRangeEnd(range, t, total)).toEqual(expected);
  });

  test.each([
    { chapters: [{ start: 12, end: 48.2 }], total: 100, expected: { start: 12, end: 48 } },
    { chapters: [], total: 100, expected: { start: 0, end: 60 } },
    { chapters: [], total: 42, expected: { start: 0, end: 42 } },
  ])('first range of $chapters in $total s → $expected', ({ chapters, total: length, expected }) => {
    expect(firstRange(chapters, length)).toEqual(expected);
  });

  test.each([
    { range: { start: 0, end: 100 }, expected: true },
    { range: { start: 0, end: 99 }, expected: false },
    { range: { start: 1, end: 100 }, expected: false },
  ])('$range covers the whole video: $expected', ({ range, expected }) => {
    expect(coversWholeVideo(range, total)).toBe(expected);
  });

  test.each([
    { size: 1000, duration: 100, expected: 250 },
    { size: 999, duration: 100, expected: 250 },
    { size: null, duration: 100, expected: null },
    { size: 1000, duration: 0, expected: null },
  ])('size of 25 s of $size bytes in $duration s → $expected', ({ size, duration, expected }) => {
    expect(rangeSize({ start: 10, end: 35 }, size, duration)).toBe(expected);
  });
});

test.each([
  { title: '<Untitled Chapter 3>', expected: 3 },
  { title: '  <Untitled Chapter 12> ', expected: 12 },
  { title: '<Untitled Chapter>', expected: null },
  { title: 'Intro', expected: null },
])('chapter "$title" → $expected', ({ title, expected }) => {
  expect(untitledChapterNumber(title)).toBe(expected);
});

test.each([
  { key: 'ArrowLeft', shift: false, expected: 49 },
  { key: 'ArrowDown', shift: true, expected: 40 },
  { key: 'ArrowRight', shift: false, expected: 51 },
  { key: 'ArrowUp', shift: true, expected: 60 },
  { key: 'PageDown', shift: false, expected: 40 },
  { key: 'PageUp', shift: false, expected: 60 },
  { key: 'Home', shift: false, expected: 10 },
  { key: 'End', shift: false, expected: 90 },
  { key: 'a', shift: false, expected: null },
])('$key (shift $shift) steps 50 in 10…90 to $expected', ({ key, shift, expected }) => {
  expect(stepValue(50, { key, shiftKey: shift }, 10, 90)).toBe(expected);
});

test('a step is clamped to the bounds', () => {
  expect(stepValue(85, { key: 'PageUp' }, 10, 90)).toBe(90);
  expect(stepValue(12, { key: 'ArrowLeft', shiftKey: true }, 10, 90)).toBe(10);
});

describe('parseClock', () => {
  test.each([
    { text: '1:23', expected: 83 },
    { text: ' 90 ', expected: 90 },
    { text: '1:02:03', expected: 3723 },
    { text: '1:2', expected: 62 },
    { text: '0:59.6', expected: 60 },
    { text: '75:00', expected: 4500 },
    { text: '1:60', expected: null },
    { text: '.5', expected: null },
    { text: '1:2:3:4', expected: null },
    { text: '1:234', expected: null },
    { text: '1:', expected: null },
    { text: '-1', expected: null },
    { text: '', expected: null },
  ])('"$text" → $expected', ({ text, expected }) => {
    expect(parseClock(text)).toBe(expected);
  });
});

test.each([
  { secs: 0.2, expected: 1 },
  { secs: 2.5, expected: 3 },
])('$secs s shows as $expected', ({ secs, expected }) => {
  expect(displaySeconds(secs)).toBe(expected);
});
