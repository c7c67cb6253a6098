// The graphics level: the automatic level from the computer, the level in force with the battery
// and load rules, the load hysteresis, the root element's values and the adapter's short name.
// Pure: the store (graphics_store.ts) feeds it and writes the results.

import { markText } from '../../texts';
import type { SystemProfile } from '../records/generated';
import type { GraphicsPrefs } from './prefs';

export type Level = 'saver' | 'performance' | 'balanced' | 'high';

// Lightest to richest.
export const LEVELS: readonly Level[] = ['saver', 'performance', 'balanced', 'high'];

export const LEVEL_TABLE: Readonly<Record<Level, { name: string; description: string; blur: number; reflection: number }>> = {
  high: { name: markText('High'), description: markText('Full glass, blur and cursor reflections, ambient light'), blur: 1, reflection: 1 },
  balanced: { name: markText('Balanced'), description: markText('Translucent surfaces, moderate blur, all core animations'), blur: 0.78, reflection: 0.85 },
  performance: {
    name: markText('Performance'), description: markText('Less blur and compositing, simpler reflections, no decorative loops'),
    blur: 0.42, reflection: 0.5,
  },
  saver: {
    name: markText('Power saver'), description: markText('No background blur or decorative animation; downloads and Relay unaffected'),
    blur: 0, reflection: 0,
  },
};

export const REASON_SAVER = markText('Power saver is on');
export const REASON_LOW_BATTERY = markText('Battery is low');
export const REASON_LOAD = markText('The system is under heavy load');

export type Gpu = { renderer: string | null; accelerated: boolean | null };

export type LevelInputs = {
  prefs: GraphicsPrefs;
  profile: SystemProfile | null;
  gpu: Gpu;
  heavyLoad: boolean;
  // The browser's processor count, when it tells one.
  browserThreads?: number;
};

export type LevelResult = { base: Level; level: Level; reason: string | null };

export function automaticLevel({ profile, gpu, browserThreads }: Pick<LevelInputs, 'profile' | 'gpu' | 'browserThreads'>): Level {
  if (gpu.accelerated === false) return 'performance';
  const threads = profile?.cpuThreads ?? (browserThreads && browserThreads > 0 ? browserThreads : 4);
  const memory = profile?.memoryTotalMb ?? null;
  if (threads >= 8 && (memory === null || memory >= 12000)) return 'high';
  if (threads >= 4 && (memory === null || memory >= 6000)) return 'balanced';
  return 'performance';
}

export function levelInForce(inputs: LevelInputs): LevelResult {
  const { prefs, profile } = inputs;
  const auto = prefs.quality === 'auto';
  let base: Level = auto ? automaticLevel(inputs) : prefs.quality as Level;
  const onBattery = profile?.onAc === false;
  if (auto && onBattery && base === 'high') base = 'balanced';
  let level = base;
  let reason: string | null = null;
  const saverOn = profile?.batterySaver === true;
  const lowBattery = onBattery && (profile?.batteryPercent ?? 100) <= 20;
  if ((auto || prefs.batteryIntegration) && (saverOn || lowBattery) && level !== 'saver') {
    level = 'saver';
    reason = saverOn ? REASON_SAVER : REASON_LOW_BATTERY;
  } else if (prefs.autoAdjust && inputs.heavyLoad && LEVELS.indexOf(level) > LEVELS.indexOf('performance')) {
    level = LEVELS[LEVELS.indexOf(level) - 1]!;
    reason = REASON_LOAD;
  }
  return { base, level, reason };
}

// Heavy load from the sampled loads: two samples above 0.85 with no low one between set it, two
// below 0.6 with no high one between clear it; loads between change neither count.
export class LoadHysteresis {
  private high = 0;
  private low = 0;
  heavy = false;

  sample(load: number | null | undefined): boolean {
    if (load === null || load === undefined || !Number.isFinite(load)) return this.heavy;
    if (load > 0.85) {
      this.high += 1;
      this.low = 0;
    } else if (load < 0.6) {
      this.low += 1;
      this.high = 0;
    }
    if (this.high >= 2) this.heavy = true;
    if (this.low >= 2) this.heavy = false;
    return this.heavy;
  }
}

const decimals3 = (n: number): string => String(Math.round(n * 1000) / 1000);

// What the root element shows for a level and the intensities.
export function rootValues(level: Level, prefs: GraphicsPrefs): { gfx: Level; blur: string; glK: string; animK: string; still: boolean } {
  const row = LEVEL_TABLE[level];
  return {
    gfx: level,
    blur: decimals3(row.blur * prefs.blur),
    glK: decimals3(row.reflection * prefs.reflection),
    animK: decimals3(prefs.animation),
    still: prefs.animation <= 0.05,
  };
}

// The host tells software drawing by the same names (app/gtk/view_drawing.cpp); a test keeps the
// two lists equal.
const SOFTWARE = /swiftshader|llvmpipe|softpipe|basic render|microsoft basic|software/i;

export const isSoftwareRenderer = (renderer: string): boolean => SOFTWARE.test(renderer);

// The device part of an ANGLE renderer string (its second field, cut before "Direct3D" or a
// parenthesised note such as the device id; a mark like "(R)" stays); any other string whole;
// trimmed.
export function shortAdapterName(renderer: string): string {
  const angle = /^\s*ANGLE\s*\((.*)\)\s*$/i.exec(renderer);
  if (angle) {
    const device = angle[1]!.split(',')[1];
    if (device !== undefined) {
      const cut = device.split(/\bDirect3D|\s\(/)[0]!.trim();
      if (cut) return cut;
    }
  }
  return renderer.trim();
}
