import { describe, expect, test } from 'vitest';
import type { SystemProfile } from '../records/generated';
import { rendererGpu } from './adapter_probe';
import { LEVEL_TABLE, LoadHysteresis, levelInForce, rootValues, shortAdapterName, type Gpu, type LevelResult } from './level';
import { DEFAULT_PREFS, isDefaultPrefs, parsePrefs, type GraphicsPrefs } from './prefs';

const desktop: SystemProfile = {
  cpuThreads: 8, memoryTotalMb: 16000, memoryFreeMb: 8000, cpuLoad: 0.2,
  onAc: true, hasBattery: false, batteryPercent: null, charging: null, batterySaver: false,
};
const laptop = (change: Partial<SystemProfile>): SystemProfile =>
  ({ ...desktop, onAc: false, hasBattery: true, batteryPercent: 80, charging: false, ...change });
const noGpu: Gpu = { renderer: null, accelerated: null };

type Case = {
  name: string;
  prefs?: Partial<GraphicsPrefs>;
  profile: SystemProfile | null;
  gpu?: Gpu;
  heavyLoad?: boolean;
  browserThreads?: number;
  want: LevelResult;
};

const cases: Case[] = [
  { name: '8 threads and 16,000 MB on mains', profile: desktop, want: { base: 'high', level: 'high', reason: null } },
  { name: 'the same on battery: balanced, not lowered', profile: laptop({}), want: { base: 'balanced', level: 'balanced', reason: null } },
  { name: 'on battery at 20 %', profile: laptop({ batteryPercent: 20 }), want: { base: 'balanced', level: 'saver', reason: 'Battery is low' } },
  { name: 'on battery at 21 %', profile: laptop({ batteryPercent: 21 }), want: { base: 'balanced', level: 'balanced', reason: null } },
  { name: 'charging at 10 % counts as mains', profile: { ...desktop, hasBattery: true, batteryPercent: 10 }, want: { base: 'high', level: 'high', reason: null } },
  {
    name: 'high by hand, saver on, integration off', prefs: { quality: 'high', batteryIntegration: false },
    profile: { ...desktop, batterySaver: true }, want: { base: 'high', level: 'high', reason: null },
  },
  {
    name: 'high by hand, saver on, integration on', prefs: { quality: 'high' },
    profile: { ...desktop, batterySaver: true }, want: { base: 'high', level: 'saver', reason: 'Power saver is on' },
  },
  {
    name: 'high by hand on battery stays high', prefs: { quality: 'high' }, profile: laptop({}),
    want: { base: 'high', level: 'high', reason: null },
  },
  { name: 'heavy load lowers one step', profile: desktop, heavyLoad: true, want: { base: 'high', level: 'balanced', reason: 'The system is under heavy load' } },
  { name: 'heavy load without automatic adjustment', prefs: { autoAdjust: false }, profile: desktop, heavyLoad: true, want: { base: 'high', level: 'high', reason: null } },
  {
    name: 'heavy load leaves performance', prefs: { quality: 'performance' }, profile: desktop, heavyLoad: true,
    want: { base: 'performance', level: 'performance', reason: null },
  },
  {
    name: 'llvmpipe with 32 threads', profile: { ...desktop, cpuThreads: 32 }, gpu: rendererGpu('llvmpipe (LLVM 15.0.6, 256 bits)'),
    want: { base: 'performance', level: 'performance', reason: null },
  },
  {
    name: 'SwiftShader with 32 threads', profile: { ...desktop, cpuThreads: 32 },
    gpu: rendererGpu('ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)'),
    want: { base: 'performance', level: 'performance', reason: null },
  },
  { name: 'a hardware renderer', profile: desktop, gpu: rendererGpu('Mesa Intel(R) UHD Graphics 620'), want: { base: 'high', level: 'high', reason: null } },
  { name: 'no profile, the browser has 8 threads', profile: null, browserThreads: 8, want: { base: 'high', level: 'high', reason: null } },
  { name: 'no profile, the browser has 2 threads', profile: null, browserThreads: 2, want: { base: 'performance', level: 'performance', reason: null } },
  { name: 'no profile, no browser count: 4 threads', profile: null, want: { base: 'balanced', level: 'balanced', reason: null } },
  { name: '8 threads with 8,000 MB', profile: { ...desktop, memoryTotalMb: 8000 }, want: { base: 'balanced', level: 'balanced', reason: null } },
  { name: '4 threads with 4,000 MB', profile: { ...desktop, cpuThreads: 4, memoryTotalMb: 4000 }, want: { base: 'performance', level: 'performance', reason: null } },
];

describe('the level in force', () => {
  test.each(cases)('$name', ({ prefs, profile, gpu = noGpu, heavyLoad = false, browserThreads, want }) => {
    expect(levelInForce({ prefs: { ...DEFAULT_PREFS, ...prefs }, profile, gpu, heavyLoad, browserThreads })).toEqual(want);
  });
});

describe('heavy load from the sampled loads', () => {
  const run = (loads: number[]) => {
    const h = new LoadHysteresis();
    return loads.map((load) => h.sample(load));
  };
  test('0.9, 0.7, 0.9 sets it at the second high sample', () => {
    expect(run([0.9, 0.7, 0.9])).toEqual([false, false, true]);
  });
  test('0.9, 0.5, 0.9 needs a fourth high sample', () => {
    expect(run([0.9, 0.5, 0.9, 0.9])).toEqual([false, false, false, true]);
  });
  test('two low samples clear it, a middle one between them does not count', () => {
    expect(run([0.9, 0.9, 0.3, 0.7, 0.3])).toEqual([false, true, true, true, false]);
  });
  test('a profile without a load changes nothing', () => {
    const h = new LoadHysteresis();
    h.sample(0.9);
    h.sample(null);
    expect(h.sample(0.9)).toBe(true);
  });
  test('loads 0.9, 0.7, 0.9 lower high to balanced with automatic adjustment', () => {
    const heavyLoad = run([0.9, 0.7, 0.9]).at(-1)!;
    expect(levelInForce({ prefs: DEFAULT_PREFS, profile: desktop, gpu: noGpu, heavyLoad }).level).toBe('balanced');
  });
});

describe('the root element values', () => {
  test.each([
    { animation: 0.05, still: true },
    { animation: 0.1, still: false },
    { animation: 0, still: true },
  ])('animation $animation: gfx-still $still', ({ animation, still }) => {
    expect(rootValues('high', { ...DEFAULT_PREFS, animation }).still).toBe(still);
  });
  test('factors times intensities, at most 3 decimals', () => {
    expect(rootValues('balanced', { ...DEFAULT_PREFS, blur: 1.35, reflection: 0.333 })).toEqual(
      { gfx: 'balanced', blur: '1.053', glK: '0.283', animK: '1', still: false });
    expect(rootValues('saver', DEFAULT_PREFS)).toMatchObject({ blur: '0', glK: '0' });
  });
});

describe('stored preferences', () => {
  test('a stored object is laid over the defaults key by key', () => {
    expect(parsePrefs(JSON.stringify({ quality: 'saver', blur: 0.5 }))).toEqual({ ...DEFAULT_PREFS, quality: 'saver', blur: 0.5 });
  });
  test.each([
    ['unreadable JSON', '{"quality":'],
    ['not an object', '42'],
    ['null', 'null'],
    ['nothing stored', null],
  ])('%s gives the defaults', (_name, text) => {
    expect(parsePrefs(text)).toEqual(DEFAULT_PREFS);
  });
  test('keys of the wrong kind keep the default; intensities are held to 0..1.5', () => {
    expect(parsePrefs(JSON.stringify({ quality: 'ultra', autoAdjust: 'no', animation: 9, reflection: -1 })))
      .toEqual({ ...DEFAULT_PREFS, animation: 1.5, reflection: 0 });
  });
  test('the defaults are recognised exactly', () => {
    expect(isDefaultPrefs(DEFAULT_PREFS)).toBe(true);
    expect(isDefaultPrefs({ ...DEFAULT_PREFS, blur: 0.95 })).toBe(false);
  });
});

describe('the adapter', () => {
  test.each([
    ['ANGLE (NVIDIA, NVIDIA GeForce RTX 3060 Direct3D11 vs_5_0 ps_5_0, D3D11)', 'NVIDIA GeForce RTX 3060'],
    ['ANGLE (Intel, Intel(R) UHD Graphics 620 (0x00005917) Direct3D11 vs_5_0 ps_5_0, D3D11)', 'Intel(R) UHD Graphics 620'],
    ['llvmpipe (LLVM 15.0.6, 256 bits)', 'llvmpipe (LLVM 15.0.6, 256 bits)'],
    ['  Mesa Intel(R) Xe Graphics  ', 'Mesa Intel(R) Xe Graphics'],
  ])('%s is shown as %s', (renderer, short) => {
    expect(shortAdapterName(renderer)).toBe(short);
  });
  test.each([
    ['llvmpipe (LLVM 15.0.6, 256 bits)', false],
    ['Microsoft Basic Render Driver', false],
    ['softpipe', false],
    ['AMD Radeon RX 6800', true],
  ])('%s accelerated: %s', (renderer, accelerated) => {
    expect(rendererGpu(renderer).accelerated).toBe(accelerated);
  });
  test('no renderer string, or the fixed name WebKit gives on every machine, leaves both unknown', () => {
    expect(rendererGpu(null)).toEqual({ renderer: null, accelerated: null });
    expect(rendererGpu('')).toEqual({ renderer: null, accelerated: null });
    expect(rendererGpu('Apple GPU')).toEqual({ renderer: null, accelerated: null });
  });
});

test('the levels are described in words of this desktop, not of another system’s window materials', () => {
  for (const level of Object.values(LEVEL_TABLE)) expect(level.description).not.toMatch(/\b(Mica|Acrylic|Fluent)\b/);
});
