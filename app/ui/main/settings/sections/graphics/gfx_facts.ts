// The fact list under the graphics status card: adapter, acceleration, processor, memory,
// display and power, as shown.

import type { SystemProfile } from '../../../../shell/records/generated';
import { shortAdapterName, type Gpu } from '../../../../shell/graphics/level';
import { markText, t } from '../../../../texts';

export type Fact = { label: string; value: string; tip?: string };
export type Screen = { width: number; height: number; ratio: number };

const DOT = ' · ';

export function memoryText(mb: number | null | undefined): string {
  if (mb === null || mb === undefined) return t('Not reported');
  const gb = mb / 1024;
  return `${mb < 10240 ? gb.toFixed(1) : Math.round(gb).toString()} GB`;
}

export function powerText(p: SystemProfile | null): string {
  if (!p || p.onAc === null) return t('Not reported');
  if (p.hasBattery) {
    let text = p.onAc ? t('Plugged in') : t('On battery');
    if (p.batteryPercent !== null) text += `${DOT}${p.batteryPercent}%`;
    if (p.batterySaver) text += `${DOT}${t('Power saver on')}`;
    return text;
  }
  return t('Plugged in (no battery)');
}

export function gfxFacts(p: SystemProfile | null, gpu: Gpu, screen: Screen): Fact[] {
  const processor = p
    ? t('{count} threads', { count: p.cpuThreads }) + (p.cpuLoad !== null ? `${DOT}${Math.round(p.cpuLoad * 100)}%` : '')
    : '…';
  const acceleration = gpu.accelerated === true ? t('Hardware accelerated') : gpu.accelerated === false ? t('Software rendering') : t('Not reported');
  return [
    { label: markText('Graphics'), value: gpu.renderer ? shortAdapterName(gpu.renderer) : t('Not reported'), tip: gpu.renderer ?? undefined },
    { label: markText('Acceleration'), value: acceleration },
    { label: markText('Processor'), value: processor },
    { label: markText('Memory'), value: memoryText(p?.memoryTotalMb) },
    {
      label: markText('Display'),
      value: `${Math.round(screen.width * screen.ratio)} × ${Math.round(screen.height * screen.ratio)}${DOT}${Math.round(screen.ratio * 100)}%`,
    },
    { label: markText('Power'), value: powerText(p) },
  ];
}
