import { describe, expect, test } from 'vitest';
import type { MediaFile, ShrinkPlan } from '../../shell/records/generated';
import { canStart, isLong, kindOfSet, settleChoice, shrinkableFiles, toolChoices } from './tool_choices';

const file = (path: string, more: Partial<MediaFile>): MediaFile =>
  ({ path, name: path, size: 1, kind: 'video', ext: 'mp4', duration: 30, folder: false, targets: [], problem: null, ...more }) as MediaFile;
const video = (path: string, duration = 30) => file(path, { duration, targets: ['mp3', 'webm', 'gif'] });
const picture = file('/p.jpg', { kind: 'image', ext: 'jpg', duration: null, targets: ['png', 'webp'] });
const folder = file('/d', { kind: 'other', folder: true, duration: null });

describe('choices', () => {
  test.each([
    ['a picture with a video', [picture, video('/v.mp4')], 0, ['zip']],
    ['a single folder while read', [folder], 1, []],
    ['a single folder once read', [folder], 0, ['zip']],
    ['one video', [video('/v.mp4')], 0, ['mp3', 'webm', 'gif']],
    ['two videos', [video('/a.mp4'), video('/b.mp4')], 0, ['mp3', 'webm', 'gif', 'zip']],
    ['a broken file among videos', [video('/a.mp4'), file('/x.mp4', { problem: 'unreadable', targets: [] })], 0, ['mp3', 'webm', 'gif', 'zip']],
    ['nothing', [], 0, []],
  ])('%s', (_name, files, reading, choices) => {
    expect(toolChoices(files, reading)).toEqual(choices);
  });

  test('a picture with a video is of no one kind', () => {
    expect(kindOfSet([picture, video('/v.mp4')])).toBe('other');
    expect(kindOfSet([video('/a.mp4'), video('/b.mp4')])).toBe('video');
  });

  test.each([
    ['a chosen GIF moves to the first other target when a video lasts 61 s', 'gif', [video('/a.mp4'), video('/b.mp4', 61)], 'mp3'],
    ['a chosen GIF stays at 60 s', 'gif', [video('/a.mp4'), video('/b.mp4', 60)], 'gif'],
    ['a choice no longer offered moves to the first', 'png', [video('/a.mp4')], 'mp3'],
    ['nothing chosen takes the first', null, [picture, video('/v.mp4')], 'zip'],
  ] as const)('%s', (_name, chosen, files, settled) => {
    expect(settleChoice(chosen, toolChoices(files, 0), isLong(files))).toBe(settled);
  });

  test('only GIF offered and blocked leaves nothing chosen', () => {
    expect(settleChoice('gif', ['gif'], true)).toBeNull();
  });
});

describe('starting', () => {
  const ok = { verdict: 'ok' } as ShrinkPlan;
  const small = { verdict: 'alreadySmall' } as ShrinkPlan;
  const a = video('/a.mp4');
  const b = video('/b.mp4');

  test('a file already small is left out of a shrink', () => {
    expect(shrinkableFiles([a, b], new Map([['/a.mp4', ok], ['/b.mp4', small]]))).toEqual([a]);
  });

  test.each([
    ['shrink with a planned file', { tab: 'shrink', files: [a], plans: new Map([['/a.mp4', ok]]) }, true],
    ['shrink when every file is small already', { tab: 'shrink', files: [a], plans: new Map([['/a.mp4', small]]) }, false],
    ['shrink without a forecast', { tab: 'shrink', files: [a] }, false],
    ['convert with a target', { choice: 'webm', files: [a] }, true],
    ['convert while a file is read', { choice: 'webm', files: [a], readingCount: 1 }, false],
    ['convert while starting', { choice: 'webm', files: [a], starting: true }, false],
    ['convert with nothing chosen', { choice: null, files: [a] }, false],
    ['zip with only broken files', { choice: 'zip', files: [file('/x', { problem: 'missing' })] }, true],
    ['convert with only broken files', { choice: 'mp3', files: [file('/x', { problem: 'missing' })] }, false],
  ] as const)('%s', (_name, more, expected) => {
    const state = { tab: 'convert', starting: false, readingCount: 0, choice: null, plans: new Map(), ...more };
    expect(canStart(state as Parameters<typeof canStart>[0])).toBe(expected);
  });
});
