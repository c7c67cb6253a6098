import { describe, expect, test } from 'vitest';
import type { Sounds } from '../records/generated';
import { createSoundPlayer, type SoundElement } from './sound_player';

const base: Sounds = {
  enabled: true, onComplete: true, onFailed: true, onQueueDone: true, volume: 0.5,
  completeSound: 'classic', customComplete: '', customFailed: '', customQueue: '',
};

type Event = { key: string; what: 'play' | 'pause'; volume: number; at: number };

// A player over fake elements, a manual clock and scripted reads; `events` lists every play and pause.
function rig(sounds: Partial<Sounds> = {}) {
  let settings: Sounds = { ...base, ...sounds };
  const events: Event[] = [];
  const timers: { due: number; run: () => void; live: boolean }[] = [];
  let time = 0;
  const reads: string[] = [];
  let badReads = new Set<string>();
  let refusedPlays = new Set<string>();
  let held: Promise<void> | null = null;
  // Plays whose promise the test settles: the engine rejects a play that a pause interrupted.
  const pendingPlays: ((error: Error) => void)[] = [];
  let holdPlays = false;
  const player = createSoundPlayer({
    sounds: () => settings,
    fetchBuiltin: async () => new ArrayBuffer(4),
    readUserFile: async (path) => {
      reads.push(path);
      if (held) await held;
      if (badReads.has(path)) throw 'not a chosen sound file';
      return new ArrayBuffer(8);
    },
    toUrl: (_bytes, name) => `blob:${name}`,
    forgetUrl: () => {},
    makeElement: (_url, key): SoundElement => {
      const element: SoundElement = {
        volume: 1, currentTime: 7,
        play: () => {
          events.push({ key, what: 'play', volume: element.volume, at: element.currentTime });
          if (holdPlays) return new Promise<void>((_resolve, reject) => pendingPlays.push(reject));
          return refusedPlays.has(key) ? Promise.reject(new Error('NotSupportedError')) : Promise.resolve();
        },
        pause: () => void events.push({ key, what: 'pause', volume: element.volume, at: element.currentTime }),
      };
      return element;
    },
    after: (ms, run) => {
      const timer = { due: time + ms, run, live: true };
      timers.push(timer);
      return () => void (timer.live = false);
    },
  });
  return {
    player, events, reads,
    set: (change: Partial<Sounds>) => void (settings = { ...settings, ...change }),
    failReads: (paths: string[]) => void (badReads = new Set(paths)),
    refusePlays: (keys: string[]) => void (refusedPlays = new Set(keys)),
    holdPlays: (on: boolean) => void (holdPlays = on),
    interruptPlays: () => pendingPlays.splice(0).forEach((reject) => reject(new Error('AbortError'))),
    holdReads: () => {
      let release!: () => void;
      held = new Promise<void>((resolve) => (release = resolve));
      return release;
    },
    advance: (ms: number) => {
      time += ms;
      for (const timer of timers.filter((x) => x.live && x.due <= time)) {
        timer.live = false;
        timer.run();
      }
    },
    played: () => events.filter((e) => e.what === 'play').map((e) => e.key),
  };
}

describe('which file a sound plays', () => {
  test.each([
    ['complete', null, {}, 'complete.wav'],
    ['complete', null, { completeSound: 'pop' }, 'complete-pop.wav'],
    ['complete', null, { completeSound: 'music-box' }, 'complete-music-box.wav'],
    ['complete', 'sparkle', { completeSound: 'pop' }, 'complete-sparkle.wav'],
    ['complete', null, { completeSound: 'custom' }, 'complete.wav'],
    ['complete', null, { completeSound: 'custom', customComplete: '   ' }, 'complete.wav'],
    ['complete', null, { completeSound: 'no-such-sound' }, 'complete.wav'],
    ['complete', null, { completeSound: 'pop', customComplete: '/m/own.ogg' }, 'complete-pop.wav'],
    ['complete', null, { completeSound: 'custom', customComplete: '/m/own.ogg' }, 'custom:/m/own.ogg'],
    ['failed', null, { completeSound: 'pop' }, 'failed.wav'],
    ['failed', null, { customFailed: '/m/fail.mp3' }, 'custom:/m/fail.mp3'],
    ['queue', null, {}, 'queue.wav'],
    ['queue', null, { customQueue: '/m/q.flac' }, 'custom:/m/q.flac'],
    ['something-else', null, { completeSound: 'harp' }, 'complete-harp.wav'],
  ] as const)('%s with choice %s over %o plays %s', async (kind, choice, sounds, key) => {
    const r = rig(sounds);
    await r.player.playSoundFor(kind, choice);
    expect(r.played()).toEqual([key]);
  });

  test('with "Play sounds" off nothing plays, whatever the kind or choice', async () => {
    const r = rig({ enabled: false, customFailed: '/m/fail.mp3' });
    for (const kind of ['complete', 'failed', 'queue']) await r.player.playSoundFor(kind, 'pop');
    expect(r.events).toEqual([]);
    expect(r.reads).toEqual([]);
  });

  test('the volume is clamped to 0..1 and every start rewinds', async () => {
    const r = rig({ volume: 3 });
    await r.player.playSoundFor('complete');
    r.set({ volume: -1 });
    await r.player.playSoundFor('complete');
    expect(r.events.filter((e) => e.what === 'play').map((e) => [e.volume, e.at])).toEqual([[1, 0], [0, 0]]);
  });
});

describe('user files', () => {
  const own = { completeSound: 'custom', customComplete: '/m/long.wav' };

  test('a user file is cut after 5 s; a built-in sound is not', async () => {
    const r = rig(own);
    await r.player.playSoundFor('complete');
    r.advance(4999);
    expect(r.events.map((e) => e.what)).toEqual(['play']);
    r.advance(1);
    expect(r.events.map((e) => `${e.what} ${e.key}`)).toEqual(['play custom:/m/long.wav', 'pause custom:/m/long.wav']);
    await r.player.playSoundFor('queue');
    r.advance(60_000);
    expect(r.events.at(-1)).toMatchObject({ key: 'queue.wav', what: 'play' });
  });

  test('a second sound within the 5 s stops the first and starts from the beginning; the old cut is cancelled', async () => {
    const r = rig(own);
    await r.player.playSoundFor('complete');
    r.advance(2000);
    await r.player.playSoundFor('complete');
    expect(r.events.map((e) => `${e.what} ${e.key} ${e.at}`)).toEqual([
      'play custom:/m/long.wav 0', 'pause custom:/m/long.wav 0', 'play custom:/m/long.wav 0',
    ]);
    r.advance(3500);
    expect(r.events).toHaveLength(3);
    r.advance(1500);
    expect(r.events.at(-1)).toMatchObject({ what: 'pause' });
    expect(r.reads).toEqual(['/m/long.wav']);
  });

  test('a failed read plays the built-in sound, and the next sound tries the file again', async () => {
    const r = rig({ customFailed: '/m/gone.ogg' });
    r.failReads(['/m/gone.ogg']);
    await r.player.playSoundFor('failed');
    expect(r.played()).toEqual(['failed.wav']);
    r.failReads([]);
    await r.player.playSoundFor('failed');
    expect(r.played()).toEqual(['failed.wav', 'custom:/m/gone.ogg']);
    expect(r.reads).toEqual(['/m/gone.ogg', '/m/gone.ogg']);
  });

  test('a file the engine cannot play falls back to the built-in sound and is read again next time', async () => {
    const r = rig({ customQueue: '/m/broken.m4a' });
    r.refusePlays(['custom:/m/broken.m4a']);
    await r.player.playSoundFor('queue');
    expect(r.played()).toEqual(['custom:/m/broken.m4a', 'queue.wav']);
    r.refusePlays([]);
    await r.player.playSoundFor('queue');
    expect(r.played().at(-1)).toBe('custom:/m/broken.m4a');
    expect(r.reads).toHaveLength(2);
  });

  test('a play interrupted by a newer sound is no failure of its file: the file is neither read again nor replaced', async () => {
    const r = rig({ completeSound: 'custom', customComplete: '/m/long.wav' });
    r.holdPlays(true);
    const first = r.player.playSoundFor('complete');
    // The read and the player are promise steps only: they are done once the microtasks ran.
    for (let turn = 0; turn < 100 && r.played().length === 0; turn++) await Promise.resolve();
    expect(r.played()).toEqual(['custom:/m/long.wav']);
    r.holdPlays(false);
    await r.player.playSoundFor('complete');
    r.interruptPlays();
    await first;
    expect(r.played()).toEqual(['custom:/m/long.wav', 'custom:/m/long.wav']);
    await r.player.playSoundFor('complete');
    expect(r.reads).toEqual(['/m/long.wav']);
  });

  test('a read that ends after a newer sound started does not interrupt it', async () => {
    const r = rig({ customFailed: '/m/slow.ogg' });
    const release = r.holdReads();
    const first = r.player.playSoundFor('failed');
    await r.player.playSoundFor('queue');
    release();
    await first;
    expect(r.played()).toEqual(['queue.wav']);
    expect(r.reads).toEqual(['/m/slow.ogg']);
  });
});
