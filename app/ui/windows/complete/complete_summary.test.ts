import { expect, test } from 'vitest';
import { summaryLine } from './complete_summary';

const MIB = 1024 * 1024;
const item = (size: number | null, downloaded: number, lastTryAt: number | null, finishedAt: number | null) =>
  ({ size, downloaded, lastTryAt, finishedAt });

test.each([
  ['100 MiB over 10 s', item(100 * MIB, 100 * MIB, 1_000, 11_000), '100 MB · finished in 10s · average 10.0 MB/s'],
  ['a start equal to the finish shows the size alone', item(100 * MIB, 100 * MIB, 5_000, 5_000), '100 MB'],
  ['no start time', item(3 * MIB, 3 * MIB, null, 5_000), '3.0 MB'],
  ['a finish before the start', item(3 * MIB, 3 * MIB, 9_000, 5_000), '3.0 MB'],
  ['no size counts the bytes downloaded', item(null, 2048, 0, 2_000), '2.0 KB · finished in 2s · average 1.0 KB/s'],
])('%s', (_, finished, line) => {
  expect(summaryLine(finished)).toBe(line);
});
