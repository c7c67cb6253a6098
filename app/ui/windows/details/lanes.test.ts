import { describe, expect, test } from 'vitest';
import type { ConnectionRow } from '../../shell/records/generated';
import { windowSamples } from './figures';
import { connectionLanes, peerLanes } from './lanes';

const MIB = 1024 * 1024;
const row = (start: number, pos: number, end: number, state: ConnectionRow['state'] = 'active', speed = 1000): ConnectionRow =>
  ({ start, pos, end, speed, state });

describe('connection lanes', () => {
  test('sixteen active segments show twelve lanes and four more; idle ones are not listed', () => {
    const rows = [row(0, 0, 1, 'idle'), ...Array.from({ length: 16 }, (_, i) => row(i * MIB, i * MIB + MIB / 2, (i + 1) * MIB))];
    const { lanes, more } = connectionLanes(rows, false, 12);
    expect([lanes.length, more]).toEqual([12, 4]);
    expect(lanes[0]).toEqual({ number: '01', fill: 0.5, range: '0 B–1.0 MB', speed: 1000 });
    expect(lanes[11]!.number).toBe('12');
    expect(connectionLanes(rows, false).lanes).toHaveLength(16);
  });

  test('media segments read "Segment {start + 1}" without a speed', () => {
    const { lanes } = connectionLanes([row(0, 1, 1, 'done'), row(4, 4, 5)], true, 12);
    expect(lanes).toEqual([{ number: '01', fill: 0, range: 'Segment 5', speed: null }]);
  });
});

describe('peer lanes', () => {
  test('bars are shares of the fastest peer; the client names the lane, else the address', () => {
    const { lanes, more } = peerLanes([
      { address: '10.0.0.1:6881', client: 'qBittorrent 4.6', downloaded: 0, speed: 400 },
      { address: '10.0.0.2:6881', client: null, downloaded: 0, speed: 100 },
      { address: '10.0.0.3:6881', client: '', downloaded: 0, speed: 0 },
    ], 2);
    expect(lanes.map((l) => [l.fill, l.name, l.tip])).toEqual([
      [1, 'qBittorrent 4.6', 'qBittorrent 4.6 · 10.0.0.1:6881'], [0.25, '10.0.0.2:6881', '10.0.0.2:6881'],
    ]);
    expect(more).toBe(1);
  });

  test('peers that all stand still fill nothing', () => {
    expect(peerLanes([{ address: 'a', client: null, downloaded: 0, speed: 0 }], 24).lanes[0]!.fill).toBe(0);
  });
});

describe('the window chart samples', () => {
  test.each([
    ['the last 60, the newest the live speed', Array.from({ length: 70 }, (_, i) => i), 500, [...Array.from({ length: 59 }, (_, i) => i + 10), 500]],
    ['a live speed of 0 keeps the history', [1, 2], 0, [1, 2]],
    ['no history stays empty', [], 500, []],
  ])('%s', (_, history, live, samples) => {
    expect(windowSamples(history, live)).toEqual(samples);
  });
});
