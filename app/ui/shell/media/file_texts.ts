// Texts about one file: its picture size, its description, the shrink forecast and warning, and
// a finished job's sizes.

import type { MediaFile, MediaKind, ShrinkGrade, ShrinkPlan } from '../records/generated';
import { formatDuration, formatSize, markText, t } from '../../texts';
import { KIND_LOOKS } from './kinds';
import { mbText } from './presets';

const DOT = ' · ';
const ARROW = ' → ';

/** "720p" for a video, "1920 × 1080" otherwise; empty when either side is missing. */
export function pictureSizeText(kind: MediaKind, width: number | null, height: number | null): string {
  if (width === null || height === null) return '';
  return kind === 'video' ? `${Math.min(width, height)}p` : `${width} × ${height}`;
}

/** "Folder", or the kind's name, picture size and playing time. */
export function fileDescription(file: MediaFile): string {
  if (file.folder) return t('Folder');
  const parts = [t(KIND_LOOKS[file.kind].name), pictureSizeText(file.kind, file.width, file.height)];
  if (file.duration) parts.push(formatDuration(file.duration));
  return parts.filter((part) => part !== '').join(DOT);
}

/** What a shrink will change, for a plan whose verdict is `ok`. */
export function forecastLine(file: MediaFile, plan: ShrinkPlan): string {
  const parts: string[] = [];
  const visual = file.kind === 'video' || file.kind === 'image';
  if (visual) {
    const before = pictureSizeText(file.kind, file.width, file.height);
    const after = pictureSizeText(file.kind, plan.width, plan.height);
    if (before && after && before !== after) parts.push(`${before}${ARROW}${after}`);
    else if (before) parts.push(before);
  }
  if (file.kind === 'video' && plan.fps !== null && file.fps !== null && plan.fps + 0.5 < file.fps) {
    parts.push(t('{fps} fps', { fps: Math.round(plan.fps) }));
  }
  if (plan.audioKbps !== null) parts.push(t('sound {kbps} kbps', { kbps: plan.audioKbps }));
  if (file.kind === 'image' && plan.ext.toLowerCase() !== file.ext.toLowerCase()) parts.push(plan.ext.toUpperCase());
  return parts.join(DOT);
}

export type WarningTone = 'warning' | 'danger';

/** The shrink warning of a file under `sizeBytes`, with its tone; none when all is well. */
export function shrinkWarning(file: MediaFile, plan: ShrinkPlan, sizeBytes: number): { text: string; tone: WarningTone } | null {
  const values = { size: mbText(sizeBytes), duration: formatDuration(file.duration) };
  if (plan.verdict === 'tooLong') {
    const text = file.kind === 'image'
      ? t('This picture can’t get that small without turning into a thumbnail.')
      : file.kind === 'audio'
        ? t('{duration} of sound can’t fit into {size}. Pick a bigger size.', values)
        : t('{duration} of video won’t fit into {size} and still be watchable. Pick a bigger size.', values);
    return { text, tone: 'danger' };
  }
  if (plan.verdict === 'unknown') return { text: t('The converter can’t read this file.'), tone: 'danger' };
  if (plan.grade === 'low') {
    const text = file.kind === 'video'
      ? t('{duration} of video is a lot for {size}: expect a blurry picture.', values)
      : file.kind === 'audio'
        ? t('{duration} is a lot for {size}: the sound will be thin.', values)
        : t('The picture gets quite small.');
    return { text, tone: plan.verdict === 'ok' ? 'warning' : 'danger' };
  }
  return null;
}

export const GRADE_NAMES: Readonly<Record<ShrinkGrade, string>> = {
  good: markText('Good'),
  ok: markText('OK'),
  low: markText('Low'),
};

/** A finished job's size before and, when known, after. */
export function beforeAfterText(before: number, after: number | null): string {
  return after === null ? formatSize(before) : `${formatSize(before)}${ARROW}${formatSize(after)}`;
}

/** The text after the last "/" or "\". */
export function fileNameOfPath(path: string): string {
  return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}
