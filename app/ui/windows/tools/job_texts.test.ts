import { expect, test } from 'vitest';
import type { MediaJob } from '../../shell/records/generated';
import { jobIcon, jobStatus, jobTitle } from './job_texts';

const job = (more: Partial<MediaJob>): MediaJob => ({
  id: 'j', op: { type: 'convert', target: 'webm', quality: 'standard' }, inputs: ['/d/clip.mp4'], name: 'clip.mp4', output: null,
  state: 'queued', progress: null, retrying: false, problem: null, detail: null, before: 2048, after: null, createdAt: 0,
  startedAt: null, finishedAt: null, ...more,
});

test.each([
  ['queued', job({}), false, 'Waiting…', 'convert'],
  ['preparing while the converter is fetched', job({ state: 'preparing' }), true, 'Getting the converter ready…', 'convert'],
  ['preparing', job({ state: 'preparing' }), false, 'Reading the file…', 'convert'],
  ['converting', job({ state: 'running', progress: 0.426 }), false, 'Converting… 43%', 'convert'],
  ['converting, progress unknown', job({ state: 'running' }), false, 'Converting…', 'convert'],
  ['packing', job({ state: 'running', op: { type: 'zip' }, progress: 0.5 }), false, 'Packing… 50%', 'compressed'],
  ['shrinking', job({ state: 'running', op: { type: 'shrink', targetBytes: 20_000_000, label: 'Discord' }, progress: 0.1 }), false, 'Making it smaller… 10%', 'shrink'],
  ['retrying', job({ state: 'running', op: { type: 'shrink', targetBytes: 20_000_000, label: 'Discord' }, retrying: true, progress: 0.1 }), false, 'Trying a little smaller… 10%', 'shrink'],
  ['a shrink already small names its own size', job({ state: 'failed', problem: 'alreadySmall', op: { type: 'shrink', targetBytes: 16_000_000, label: 'WhatsApp' } }), false, 'Already under 16 MB: nothing to do.', 'status-error'],
  ['a GIF too long', job({ state: 'failed', problem: 'tooLong', op: { type: 'convert', target: 'gif', quality: 'standard' } }), false, 'GIF is for short clips: this video is longer than a minute.', 'status-error'],
  ['a failure without a problem', job({ state: 'failed' }), false, 'The conversion didn’t work.', 'status-error'],
  ['stopped', job({ state: 'cancelled' }), false, 'Stopped', 'x-circle'],
] as const)('%s', (_name, j, fetching, status, icon) => {
  expect(jobStatus(j, fetching)).toBe(status);
  expect(jobIcon(j)).toBe(icon);
});

test('the title is the output once running or done, else the name', () => {
  expect(jobTitle(job({ state: 'running', output: '/d/clip.webm' }))).toEqual({ text: 'clip.webm', tip: '/d/clip.webm' });
  expect(jobTitle(job({ state: 'failed', output: '/d/clip.webm' }))).toEqual({ text: 'clip.mp4', tip: '/d/clip.webm' });
  expect(jobTitle(job({}))).toEqual({ text: 'clip.mp4', tip: '/d/clip.mp4' });
});
