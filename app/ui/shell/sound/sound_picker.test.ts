import { describe, expect, test } from 'vitest';
import type { Sounds } from '../records/generated';
import { pickerOptions, pickerPatch, pickerValue } from './sound_picker';

const base: Sounds = {
  enabled: true, onComplete: true, onFailed: true, onQueueDone: true, volume: 0.5,
  completeSound: 'classic', customComplete: '', customFailed: '', customQueue: '',
};
const s = (change: Partial<Sounds>): Sounds => ({ ...base, ...change });

describe('sound pickers', () => {
  test.each([
    ['complete', {}, 'classic'],
    ['complete', { completeSound: 'pop' }, 'pop'],
    ['complete', { completeSound: 'custom' }, 'classic'],
    ['complete', { completeSound: 'custom', customComplete: '/a/b.ogg' }, 'custom'],
    ['complete', { completeSound: 'retired-sound' }, 'classic'],
    ['failed', {}, 'default'],
    ['failed', { customFailed: '/a/f.mp3' }, 'custom'],
    ['queue', { customQueue: 'q.wav' }, 'custom'],
  ] as const)('%s over %o shows %s', (kind, change, shown) => {
    expect(pickerValue(kind, s(change))).toBe(shown);
  });

  test('options: the built-in sounds or the default, the stored file by its name, then "Choose a file…"', () => {
    const complete = pickerOptions('complete', s({ customComplete: '/home/u/Music/ding.ogg' }));
    expect(complete.map((o) => o.value)).toEqual(['classic', 'nuvex', 'pop', 'kalimba', 'snap', 'cascade', 'glide', 'harp',
      'droplet', 'music-box', 'sparkle', 'custom', 'choose']);
    expect(complete.slice(0, 2).map((o) => o.label)).toEqual(['Classic', 'Vandu']);
    expect(complete.at(-2)!.label).toBe('ding.ogg');
    expect(pickerOptions('queue', s({ customQueue: 'bare.wav' })).map((o) => o.label)).toEqual(["Vandu's sound", 'bare.wav', 'Choose a file…']);
    expect(pickerOptions('failed', base).map((o) => o.value)).toEqual(['default', 'choose']);
  });

  test.each([
    ['complete', 'pop', {}, null, { completeSound: 'pop' }],
    ['complete', 'custom', {}, '/new.ogg', { completeSound: 'custom', customComplete: '/new.ogg' }],
    ['failed', 'custom', { customFailed: '/old.ogg' }, null, { customFailed: '/old.ogg' }],
    ['failed', 'custom', { customFailed: '/old.ogg' }, '/new.ogg', { customFailed: '/new.ogg' }],
    ['queue', 'default', { customQueue: '/old.ogg' }, null, { customQueue: '' }],
  ] as const)('%s: choosing %s over %o (picked %s) saves %o', (kind, option, change, chosen, patch) => {
    expect(pickerPatch(kind, option, s(change), chosen)).toEqual(patch);
  });
});
