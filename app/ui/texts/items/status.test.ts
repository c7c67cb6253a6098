import { describe, expect, test } from 'vitest';
import { DOWNLOAD_STATUSES } from './item_shapes';
import { canPause, canResume, describeStatus, matchesChip, STATUS_TABLE } from './status';

describe('describeStatus', () => {
  test.each([
    { item: { status: 'failed', error: 'HTTP 404' }, progress: null, label: 'Failed', detail: 'HTTP 404', why: 'a failure shows its error' },
    { item: { status: 'failed', error: null }, progress: null, label: 'Failed', detail: 'Failed', why: 'a failure without error shows its label' },
    { item: { status: 'queued', error: null }, progress: { status: 'retrying', detail: 'Retry 2 of 5' }, label: 'Retrying', detail: 'Retry 2 of 5', why: 'the live status wins, with its detail' },
    { item: { status: 'downloading', error: null }, progress: { status: 'processing', detail: 'Remuxing with ffmpeg' }, label: 'Processing', detail: 'Remuxing with ffmpeg', why: 'processing detail' },
    { item: { status: 'downloading', error: null }, progress: { status: 'downloading', detail: 'ignored' }, label: 'Downloading', detail: 'Downloading', why: 'only processing and retrying show details' },
    { item: { status: 'retrying', error: null }, progress: { status: 'retrying', detail: null }, label: 'Retrying', detail: 'Retrying', why: 'no detail' },
    { item: { status: 'connecting', error: null }, progress: null, label: 'Connecting', detail: 'Connecting…', why: 'connecting' },
    { item: { status: 'idle', error: 'old' }, progress: null, label: 'Stopped', detail: 'Stopped', why: 'an error of a stopped item is not shown' },
    { item: { status: 'exploded', error: null }, progress: null, label: 'Stopped', detail: 'Stopped', why: 'an unknown status is idle' },
    { item: { status: 'toString', error: null }, progress: null, label: 'Stopped', detail: 'Stopped', why: 'even one named like an object member' },
  ])('$why', ({ item, progress, label, detail }) => {
    const shown = describeStatus(item, progress);
    expect(shown.label).toBe(label);
    expect(shown.detail).toBe(detail);
  });

  test('takes tone, icon and bar from the status row', () => {
    expect(describeStatus({ status: 'processing', error: null })).toMatchObject({ tone: 'info', icon: 'status-merging', bar: 'active' });
    expect(describeStatus({ status: 'nope', error: null })).toMatchObject({ status: 'idle', tone: 'neutral', icon: 'status-paused', bar: 'queued' });
  });

  test('every status has its row', () => {
    expect(Object.keys(STATUS_TABLE)).toEqual([...DOWNLOAD_STATUSES]);
  });
});

const groups = DOWNLOAD_STATUSES.map((status) => ({
  status,
  pause: canPause(status),
  resume: canResume(status),
  chips: (['all', 'active', 'queued', 'completed', 'failed'] as const).filter((c) => matchesChip(status, c)),
}));

test('status groups', () => {
  expect(groups).toEqual([
    { status: 'idle', pause: false, resume: true, chips: ['all', 'queued'] },
    { status: 'queued', pause: true, resume: false, chips: ['all', 'queued'] },
    { status: 'connecting', pause: true, resume: false, chips: ['all', 'active'] },
    { status: 'downloading', pause: true, resume: false, chips: ['all', 'active'] },
    { status: 'retrying', pause: true, resume: false, chips: ['all', 'active'] },
    { status: 'paused', pause: false, resume: true, chips: ['all', 'queued'] },
    { status: 'processing', pause: true, resume: false, chips: ['all', 'active'] },
    { status: 'completed', pause: false, resume: false, chips: ['all', 'completed'] },
    { status: 'failed', pause: false, resume: true, chips: ['all', 'failed'] },
  ]);
});
