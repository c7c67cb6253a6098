import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import type { MediaFile, ShrinkPlan } from '../../shell/records/generated';
import { FORECAST_DELAY_MS, ToolFiles } from './tool_files';

const record = (path: string) => ({ path, name: path.slice(1), kind: 'video', targets: ['mp3'], problem: null }) as unknown as MediaFile;
const ok = { verdict: 'ok' } as ShrinkPlan;

function later<T>() {
  let settle!: (value: T) => void;
  const promise = new Promise<T>((resolve) => (settle = resolve));
  return { promise, settle };
}

let inspect: ReturnType<typeof vi.fn>;
let plan: ReturnType<typeof vi.fn>;
let files: ToolFiles;

beforeEach(() => {
  vi.useFakeTimers();
  inspect = vi.fn(async (paths: string[]) => paths.map(record));
  plan = vi.fn(async (list: MediaFile[]) => list.map(() => ok));
  files = new ToolFiles({
    inspect, plan, onInspectFailed: vi.fn(),
    setTimer: (ms, run) => {
      const id = setTimeout(run, ms);
      return () => clearTimeout(id);
    },
  });
});
afterEach(() => vi.useRealTimers());

test('the forecast goes out once, 120 ms after the last change', async () => {
  await files.load(['/a.mp4'], false);
  files.setTargetBytes(20_000_000);
  await vi.advanceTimersByTimeAsync(FORECAST_DELAY_MS - 1);
  files.setTargetBytes(16_000_000);
  await vi.advanceTimersByTimeAsync(FORECAST_DELAY_MS - 1);
  expect(plan).not.toHaveBeenCalled();
  await vi.advanceTimersByTimeAsync(1);
  expect(plan).toHaveBeenCalledTimes(1);
  expect(plan).toHaveBeenCalledWith([record('/a.mp4')], 16_000_000);
  expect(files.snapshot().plans.get('/a.mp4')).toBe(ok);
});

test('a result for a path removed while it was read is dropped', async () => {
  const answer = later<MediaFile[]>();
  inspect.mockReturnValueOnce(answer.promise);
  const loading = files.load(['/a.mp4', '/b.mp4'], false);
  expect(files.snapshot().reading).toEqual(['/a.mp4', '/b.mp4']);
  files.remove('/a.mp4');
  answer.settle([record('/a.mp4'), record('/b.mp4')]);
  await loading;
  expect(files.snapshot().files.map((f) => f.path)).toEqual(['/b.mp4']);
  expect(files.snapshot().reading).toEqual([]);
});

test('a path already loaded is not read again; removed and dropped again, it is', async () => {
  await files.load(['/a.mp4'], false);
  await files.load(['/a.mp4', '/a.mp4'], false);
  expect(inspect).toHaveBeenCalledTimes(1);
  files.remove('/a.mp4');
  await files.load(['/a.mp4'], false);
  expect(inspect).toHaveBeenCalledTimes(2);
  expect(files.snapshot().files.map((f) => f.path)).toEqual(['/a.mp4']);
});

test('a failed inspection forgets the paths so they can be dropped again', async () => {
  inspect.mockRejectedValueOnce(new Error('no'));
  await files.load(['/a.mp4'], false);
  expect(files.snapshot()).toMatchObject({ files: [], reading: [] });
  await files.load(['/a.mp4'], false);
  expect(files.snapshot().files).toHaveLength(1);
});

test('replacing forgets the earlier files', async () => {
  await files.load(['/a.mp4'], false);
  await files.load(['/b.mp4', '/a.mp4'], true);
  expect(files.snapshot().files.map((f) => f.path)).toEqual(['/b.mp4', '/a.mp4']);
});
