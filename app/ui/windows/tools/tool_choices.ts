// What the tools window offers for the loaded files: the choices, the kind of the set, whether
// GIF is blocked, the chosen value kept or moved, what can be shrunk, and whether a start is
// possible.

import type { MediaFile, MediaKind, ShrinkPlan, Target } from '../../shell/records/generated';
import { GIF_MAX_SECONDS } from '../../shell/media/targets';
import type { ToolsTab } from '../../shell/route';

export type ToolChoice = Target | 'zip';

export const usableFiles = (files: readonly MediaFile[]): MediaFile[] => files.filter((f) => f.problem === null);

/** The first usable file's targets that every usable file offers, in its order. */
export function commonTargets(files: readonly MediaFile[]): Target[] {
  const usable = usableFiles(files);
  const first = usable[0];
  if (!first) return [];
  return first.targets.filter((target) => usable.every((f) => f.targets.includes(target)));
}

/** The common targets, then ZIP for several files, or for one without targets once read. */
export function toolChoices(files: readonly MediaFile[], readingCount: number): ToolChoice[] {
  const common: ToolChoice[] = commonTargets(files);
  const zip = files.length > 1 || (files.length === 1 && common.length === 0 && readingCount === 0);
  return zip ? [...common, 'zip'] : common;
}

export function kindOfSet(files: readonly MediaFile[]): MediaKind {
  const kinds = new Set(usableFiles(files).map((f) => f.kind));
  return kinds.size === 1 ? [...kinds][0]! : 'other';
}

/** Some usable file lasts longer than a GIF may. */
export const isLong = (files: readonly MediaFile[]): boolean =>
  usableFiles(files).some((f) => (f.duration ?? 0) > GIF_MAX_SECONDS);

/** The chosen value kept while still offered and allowed, else the first allowed choice. */
export function settleChoice(chosen: ToolChoice | null, choices: readonly ToolChoice[], long: boolean): ToolChoice | null {
  const allowed = (c: ToolChoice) => !(long && c === 'gif');
  if (chosen !== null && choices.includes(chosen) && allowed(chosen)) return chosen;
  return choices.find(allowed) ?? null;
}

export function shrinkableFiles(files: readonly MediaFile[], plans: ReadonlyMap<string, ShrinkPlan>): MediaFile[] {
  return usableFiles(files).filter((f) => f.kind !== 'other' && plans.get(f.path)?.verdict === 'ok');
}

export interface StartState {
  tab: ToolsTab;
  starting: boolean;
  readingCount: number;
  choice: ToolChoice | null;
  files: readonly MediaFile[];
  plans: ReadonlyMap<string, ShrinkPlan>;
}

export function canStart(s: StartState): boolean {
  if (s.starting || s.readingCount > 0) return false;
  if (s.tab === 'shrink') return shrinkableFiles(s.files, s.plans).length > 0;
  if (s.choice === null) return false;
  return s.choice === 'zip' ? s.files.length > 0 : usableFiles(s.files).length > 0;
}
