import { expect, test } from 'vitest';
import { countdownLook, isOver, remainingSeconds } from './countdown';

test.each([
  [30_000, 30], [29_001, 30], [29_000, 29], [1, 1], [0, 0], [-1_400, 0],
])('%i ms to the deadline show %i s', (left, secs) => expect(remainingSeconds(1_000_000 + left, 1_000_000)).toBe(secs));

test('the banner goes once more than 1.5 s past the deadline', () => {
  expect([isOver(1000, 2500), isOver(1000, 2501)]).toEqual([false, true]);
});

test.each([
  ['exit', 'close', 'Vandu will exit in {secs} s'],
  ['sleep', 'sleep', 'The computer will sleep in {secs} s'],
  ['hibernate', 'sleep', 'The computer will hibernate in {secs} s'],
  ['shutdown', 'power', 'The computer will shut down in {secs} s'],
  ['lock', 'lock', 'The screen will lock in {secs} s'],
  ['sound', 'sound', 'Playing the queue sound in {secs} s'],
  ['command', 'external', 'Running the finish command in {secs} s'],
  ['none', 'info', 'Queue finished in {secs} s'],
  ['reboot', 'info', 'Queue finished in {secs} s'],
  ['constructor', 'info', 'Queue finished in {secs} s'],
])('%s shows %s and %s', (type, icon, text) => expect(countdownLook(type)).toEqual({ icon, text }));
