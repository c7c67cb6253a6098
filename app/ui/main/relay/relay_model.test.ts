import { describe, expect, test } from 'vitest';
import type { RelayChunk, RelayDownload } from '../../shell/speed';
import { formatSize } from '../../texts';
import { chunkStateText, independence, isLinked, linkState, reasonText } from './relay_labels';
import { cellFill, chunkBytes, codeGroups, dotFlow, downloadPercent, pcRow, phoneRow, stageMarks } from './relay_model';

describe('labels and tones', () => {
  test.each([
    ['disconnected', 'Disconnected', 'idle', false],
    ['connecting', 'Connecting', 'busy', false],
    ['pairing', 'Pairing', 'busy', false],
    ['paired', 'Paired', 'ok', true],
    ['ready', 'Ready', 'ok', true],
    ['downloading', 'Downloading', 'ok', true],
    ['paused', 'Paused', 'idle', true],
    ['failed', 'Failed', 'bad', false],
  ])('link %s: "%s", %s, linked %s', (link, label, tone, linked) => {
    expect(linkState(link)).toEqual({ label, tone });
    expect(isLinked(link)).toBe(linked);
  });

  test.each([
    ['separate', 'Separate connections', 'ok'],
    ['likely_same', 'Same connection', 'bad'],
    ['uncertain', "Can't confirm they're separate", 'muted'],
    ['unknown', 'Unknown', 'muted'],
    ['no_network', 'Phone has no download network', 'bad'],
    ['satellite', 'Unknown', 'muted'],
    ['', 'Unknown', 'muted'],
    ['toString', 'Unknown', 'muted'],
  ])('independence %j: "%s", %s', (value, label, tone) => {
    expect(independence(value)).toEqual({ label, tone });
  });

  test.each([
    ['airplane_mode', 'Phone is in airplane mode'],
    ['usb_file_transfer_off', "Choose File transfer in the phone's USB notification"],
    ['battery_low', 'battery_low'],
    ['<b>constructor</b>', '<b>constructor</b>'],
  ])('reason %s reads "%s"; a code without a label as it came', (code, text) => {
    expect(reasonText(code)).toBe(text);
  });

  test('a chunk state without a label shows as it came', () => {
    expect([chunkStateText('failed'), chunkStateText('lost')]).toEqual(['Handed back to PC', 'lost']);
  });
});

describe('the flow of dots', () => {
  const pass = (m: number) => Math.max(0.55, 2.2 - Math.log10(1 + m) * 0.8);
  const bps = (mbit: number) => (mbit * 1_000_000) / 8;
  test.each([
    [null, 0],
    [0, 0],
    [1024, 0],
    [1025, 1],
    [bps(4.99), 1],
    [bps(5), 2],
    [bps(29.9), 2],
    [bps(30), 3],
    [bps(119), 3],
    [bps(120), 4],
    [bps(900), 4],
  ])('%s B/s: %i dots', (speed, dots) => {
    const flow = dotFlow(speed);
    expect(flow?.dots ?? 0).toBe(dots);
    if (flow) {
      const m = (speed! * 8) / 1_000_000;
      expect(flow.passSecs).toBeCloseTo(pass(m), 10);
      // evenly spread over one pass
      expect(flow.delays).toEqual(Array.from({ length: dots }, (_, i) => (i * flow.passSecs) / dots));
    }
  });

  test.each([
    [bps(1), 2.2 - Math.log10(2) * 0.8],
    [bps(99), 2.2 - 2 * 0.8],
    [bps(10_000), 0.55],
  ])('%s B/s passes in %f s (never under 0.55 s)', (speed, secs) => {
    expect(dotFlow(speed)!.passSecs).toBeCloseTo(secs, 10);
  });
});

describe('a relay download', () => {
  const chunk = (state: string, extra: Partial<RelayChunk> = {}): RelayChunk =>
    ({ id: 1, worker: 'phone', state, start: 0, end: 999, ...extra });
  const d = (extra: Partial<RelayDownload>): RelayDownload => ({ id: 'r', itemId: 'i', state: 'downloading', ...extra });

  test.each([
    [{ totalSize: 0, committedBytes: 0 }, 0],
    [{ totalSize: 0, committedBytes: 500 }, 0],
    [{ committedBytes: 500 }, 0],
    [{ totalSize: 1000, committedBytes: 999 }, 99],
    [{ totalSize: 1000, committedBytes: 1000 }, 100],
    [{ totalSize: 1000, committedBytes: 5000 }, 100],
  ])('%j is %i %%', (sizes, percent) => {
    expect(downloadPercent(sizes)).toBe(percent);
  });

  test('a chunk from 0 to 1048575 counts 1 MiB', () => {
    expect(chunkBytes({ start: 0, end: 1048575 })).toBe(1048576);
    expect(formatSize(chunkBytes({ start: 0, end: 1048575 }))).toBe('1.0 MB');
  });

  test.each([
    ['committed', { downloaded: 0, delivered: 0 }, 1],
    ['verified', {}, 1],
    ['failed', { downloaded: 1000, delivered: 1000 }, 0],
    ['transferring', { downloaded: 1000, delivered: 250 }, 0.25],
    ['received', { downloaded: 1000, delivered: 1000 }, 1],
    ['downloading', { downloaded: 500, delivered: 0 }, 0.5],
    ['downloaded', { downloaded: 1000 }, 1],
    ['assigned', {}, 0],
    ['downloading', { downloaded: 5000 }, 1],
  ])('a %s chunk with %j is filled %f', (state, extra, fill) => {
    expect(cellFill(chunk(state, extra))).toBe(fill);
  });

  test('the phone row counts its committed chunks without phoneBytes, and leaves handed-back chunks unassigned', () => {
    const chunks = [chunk('committed'), chunk('downloading', { start: 1000, end: 1999 }), chunk('failed', { start: 2000, end: 2999 }),
      chunk('committed', { worker: 'pc', start: 3000, end: 3999 })];
    expect(phoneRow(d({ chunks }))).toEqual({ done: 1000, assigned: 2000, share: 0.5 });
    expect(phoneRow(d({ chunks, phoneBytes: 1500 })).done).toBe(1500);
    expect(phoneRow(d({ chunks: [] }))).toEqual({ done: 0, assigned: null, share: 0 });
  });

  test('this PC: pcBytes, else committed less what the phone gave; assigned is the rest of the file', () => {
    expect(pcRow(d({ totalSize: 4000, phoneAssigned: 1000, committedBytes: 2500, phoneAcked: 1000 })))
      .toEqual({ done: 1500, assigned: 3000, share: 0.5 });
    expect(pcRow(d({ totalSize: 4000, phoneAssigned: 4000, committedBytes: 500, phoneAcked: 1000, pcBytes: null })))
      .toEqual({ done: 0, assigned: null, share: 0 });
    expect(pcRow(d({ totalSize: 4000, pcBytes: 300 })).done).toBe(300);
  });

  test.each([
    ['downloading', ['current', 'ahead', 'ahead', 'ahead']],
    ['assembling', ['done', 'current', 'ahead', 'ahead']],
    ['verifying', ['done', 'done', 'current', 'ahead']],
    ['completed', ['done', 'done', 'done', 'done']],
    ['paused', ['current', 'ahead', 'ahead', 'ahead']],
    ['failed', ['current', 'ahead', 'ahead', 'ahead']],
  ])('the stage track of a %s download', (state, marks) => {
    expect(stageMarks(state)).toEqual(marks);
  });
});

test('the pairing code in two groups of three', () => {
  expect(codeGroups('482913')).toEqual(['482', '913']);
});
