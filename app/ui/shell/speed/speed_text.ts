// Speed values as the relay displays show them.
import { formatSpeed, NO_VALUE } from '../../texts/format/size';
import { t } from '../../texts/translate';
import type { SpeedSplitValues } from './relay_item_split';

/** "—" for none; "0 B/s" for 0 unless the display shows 0 as a dash; else the speed text. */
export function speedValueText(value: number | null | undefined, zeroAsDash = false): string {
  if (value === null || value === undefined) return NO_VALUE;
  if (value === 0) return zeroAsDash ? NO_VALUE : '0 B/s';
  return formatSpeed(value);
}

/** A speed as its figure and its unit, for large digits with the unit in small type. */
export function speedParts(value: number | null | undefined): { figure: string; unit: string } {
  if (!value) return { figure: '0', unit: 'B/s' };
  const text = formatSpeed(value);
  const space = text.lastIndexOf(' ');
  return { figure: text.slice(0, space), unit: text.slice(space + 1) };
}

/** The tooltip of a relay item's speed: "PC 1.0 MB/s + Phone 3.0 MB/s". */
export function relaySplitTooltip(split: SpeedSplitValues): string {
  return `${t('PC')} ${speedValueText(split.pc)} + ${t('Phone')} ${speedValueText(split.phone)}`;
}
