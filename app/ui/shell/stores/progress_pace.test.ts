import { describe, expect, test } from 'vitest';
import type { CoreEvent } from '../records/generated';
import { SOFTWARE_REFRESH_MS } from '../graphics/software';
import type { Clock } from '../clock';
import { createProgressPace } from './progress_pace';

// A clock that moves only when told, running the timers that fall due.
function manualClock() {
  let time = 0;
  let timers: { at: number; run: () => void }[] = [];
  const clock: Clock = {
    now: () => time,
    after: (ms, run) => {
      const timer = { at: time + ms, run };
      timers.push(timer);
      return () => {
        timers = timers.filter((t) => t !== timer);
      };
    },
  };
  const advance = (ms: number) => {
    time += ms;
    for (;;) {
      const due = timers.filter((t) => t.at <= time).sort((a, b) => a.at - b.at)[0];
      if (!due) return;
      timers = timers.filter((t) => t !== due);
      due.run();
    }
  };
  return { clock, advance };
}

const progress = (n: number): CoreEvent => ({ type: 'progress', payload: [{ id: 'a', downloaded: n }] }) as unknown as CoreEvent;
const updated = (status: string): CoreEvent => ({ type: 'itemUpdated', payload: { id: 'a', status } }) as unknown as CoreEvent;
const label = (e: CoreEvent): string =>
  e.type === 'progress'
    ? `p${(e as unknown as { payload: { downloaded: number }[] }).payload[0].downloaded}`
    : `u:${(e as unknown as { payload: { status: string } }).payload.status}`;

function paced(software: boolean) {
  const { clock, advance } = manualClock();
  const applied: string[] = [];
  const pace = createProgressPace((e) => applied.push(label(e)), () => software, clock);
  return { pace, applied, advance };
}

describe('progress pace', () => {
  test('a composited window takes every progress event at once', () => {
    const { pace, applied, advance } = paced(false);
    for (let n = 1; n <= 4; n += 1) {
      pace.take(progress(n));
      advance(250);
    }
    expect(applied).toEqual(['p1', 'p2', 'p3', 'p4']);
  });

  test('drawn in software, the newest progress of each second is applied, and the first at once', () => {
    const { pace, applied, advance } = paced(true);
    pace.take(progress(1));
    expect(applied).toEqual(['p1']);
    for (let n = 2; n <= 8; n += 1) {
      advance(250);
      pace.take(progress(n));
    }
    advance(SOFTWARE_REFRESH_MS);
    // At 1000 ms the newest held was p4 (taken at 750 ms), at 2000 ms p8 (taken at 1750 ms).
    expect(applied).toEqual(['p1', 'p4', 'p8']);
    // Nothing more comes when nothing is held.
    advance(5 * SOFTWARE_REFRESH_MS);
    expect(applied).toEqual(['p1', 'p4', 'p8']);
    // After a quiet spell the next one is at once again.
    pace.take(progress(9));
    expect(applied).toEqual(['p1', 'p4', 'p8', 'p9']);
  });

  test('an event of another kind comes after the progress held before it', () => {
    const { pace, applied, advance } = paced(true);
    pace.take(progress(1));
    advance(100);
    pace.take(progress(2));
    pace.take(updated('completed'));
    expect(applied).toEqual(['p1', 'p2', 'u:completed']);
    // The held one is not applied again when its time comes.
    advance(SOFTWARE_REFRESH_MS);
    expect(applied).toEqual(['p1', 'p2', 'u:completed']);
  });
});
