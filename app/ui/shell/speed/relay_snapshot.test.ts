import { describe, expect, test } from 'vitest';
import { chunk, download, MB, runningSnapshot } from './fixtures/relay_fixtures';
import downloading from '../../../records/fixtures/RelayStatusSnapshot.downloading.json';
import pairing from '../../../records/fixtures/RelayStatusSnapshot.pairing.json';
import { isFresh, isLiveDownload, normaliseSnapshot, RELAY_NOT_BUILT, unavailableSnapshot } from './relay_snapshot';

describe('normaliseSnapshot', () => {
  test.each([
    { why: 'pairing', raw: pairing, live: 0 },
    { why: 'downloading', raw: downloading, live: 1 },
  ])("the back end's own $why snapshot reads as it came", ({ raw, live }) => {
    const snap = normaliseSnapshot(raw);
    expect(snap).toEqual(raw);
    expect(snap.downloads.filter(isLiveDownload)).toHaveLength(live);
  });

  test.each([
    { why: 'nothing', raw: undefined, detail: RELAY_NOT_BUILT },
    { why: 'not a record', raw: 'native', detail: RELAY_NOT_BUILT },
    { why: 'no source', raw: { link: 'ready', enabled: true }, detail: RELAY_NOT_BUILT },
    { why: 'an unavailable source', raw: { source: 'unavailable', enabled: true }, detail: RELAY_NOT_BUILT },
    { why: 'an unavailable source with its reason', raw: { source: 'unavailable', sourceDetail: 'No phone driver' }, detail: 'No phone driver' },
  ])('$why gives the unavailable default', ({ raw, detail }) => {
    expect(normaliseSnapshot(raw)).toEqual(unavailableSnapshot(detail));
  });

  test('overlays the defaults, nested records key by key', () => {
    const snap = normaliseSnapshot({
      source: 'native',
      enabled: true,
      network: { independence: 'separate' },
      speeds: { phoneMobile: 5 },
      coordination: null,
      downloads: { not: 'a list' },
    });
    expect(snap).toMatchObject({
      source: 'native',
      link: 'disconnected',
      enabled: true,
      network: { independence: 'separate', pc: null, phone: null, sameNetworkAcknowledged: false },
      speeds: { pc: null, phoneMobile: 5, phoneUsb: null },
      coordination: { connected: false, phoneOnline: false },
      downloads: [],
    });
    expect(snap.sourceDetail).toBeUndefined();
  });

  test('keeps the list of downloads as sent', () => {
    const d = download('a', [chunk('downloading')]);
    expect(normaliseSnapshot(runningSnapshot([d])).downloads).toEqual([d]);
  });
});

test.each([
  { why: 'a busy chunk', d: download('a', [chunk('committed'), chunk('transferring')]), live: true },
  { why: 'all chunks committed or failed', d: download('a', [chunk('committed'), chunk('failed')]), live: false },
  { why: 'no chunks', d: download('a', []), live: false },
  { why: 'not downloading', d: download('a', [chunk('downloading')], { state: 'verifying' }), live: false },
])('a relay download with $why is live: $live', ({ d, live }) => {
  expect(isLiveDownload(d)).toBe(live);
});

test.each([
  { receivedAt: 10_000, now: 12_999, source: 'native', fresh: true },
  { receivedAt: 10_000, now: 13_000, source: 'native', fresh: false },
  { receivedAt: 10_000, now: 10_000, source: 'unavailable', fresh: false },
])('received at $receivedAt, at $now, $source: fresh $fresh', ({ receivedAt, now, source, fresh }) => {
  expect(isFresh(normaliseSnapshot({ ...runningSnapshot([], MB), source }), receivedAt, now)).toBe(fresh);
});
