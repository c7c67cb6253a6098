import { describe, expect, test } from 'vitest';
import type { SystemProfile } from '../../../../shell/records/generated';
import { gfxFacts, memoryText, powerText } from './gfx_facts';

const base: SystemProfile = {
  cpuThreads: 12, memoryTotalMb: 16384, memoryFreeMb: 8000, cpuLoad: 0.374,
  onAc: true, hasBattery: false, batteryPercent: null, charging: null, batterySaver: false,
};

describe('the graphics facts', () => {
  test.each([
    [null, 'Not reported'],
    [8192, '8.0 GB'],
    [10239, '10.0 GB'],
    [10240, '10 GB'],
    [16384, '16 GB'],
  ])('memory %s MB reads %s', (mb, text) => {
    expect(memoryText(mb)).toBe(text);
  });

  test.each([
    ['no profile', null, 'Not reported'],
    ['power unknown', { ...base, onAc: null }, 'Not reported'],
    ['a desktop', base, 'Plugged in (no battery)'],
    ['a laptop on battery with the saver', { ...base, onAc: false, hasBattery: true, batteryPercent: 54, batterySaver: true }, 'On battery · 54% · Power saver on'],
    ['a laptop plugged in, percent unknown', { ...base, hasBattery: true }, 'Plugged in'],
  ] as const)('%s', (_name, profile, text) => {
    expect(powerText(profile)).toBe(text);
  });

  test('processor, display and adapter', () => {
    const facts = gfxFacts(base, { renderer: 'ANGLE (AMD, AMD Radeon RX 6800 Direct3D11 vs_5_0 ps_5_0, D3D11)', accelerated: true },
      { width: 1280, height: 800, ratio: 1.5 });
    expect(Object.fromEntries(facts.map((f) => [f.label, f.value]))).toEqual({
      Graphics: 'AMD Radeon RX 6800', Acceleration: 'Hardware accelerated', Processor: '12 threads · 37%', Memory: '16 GB',
      Display: '1920 × 1200 · 150%', Power: 'Plugged in (no battery)',
    });
    expect(gfxFacts(null, { renderer: null, accelerated: null }, { width: 1, height: 1, ratio: 1 }).map((f) => f.value).slice(0, 3))
      .toEqual(['Not reported', 'Not reported', '…']);
  });
});
