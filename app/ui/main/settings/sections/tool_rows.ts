// The texts of a video tool's row in "Video & streams": its hint and its badge.

import type { ToolInfo, ToolSource } from '../../../shell/records/generated';
import { markText, t } from '../../../texts';

const BADGES: Record<ToolSource, string> = {
  managed: markText('Managed'),
  system: markText('System'),
  custom: markText('Custom'),
  missing: markText('Missing'),
};

/** "{version | unknown version} · {source} · {path}", the path only when there is one; "Checking…" until the status is loaded. */
export function toolHint(info: ToolInfo | null | undefined): string {
  if (!info) return t('Checking…');
  const parts = [info.version ?? t('unknown version'), info.source];
  if (info.path) parts.push(info.path);
  return parts.join(' · ');
}

/** The badge: the source's name, "Missing" (a warning) for a missing tool or while no status is loaded. */
export function toolBadge(info: ToolInfo | null | undefined): { label: string; warn: boolean } {
  const source: ToolSource = info?.source ?? 'missing';
  return { label: t(BADGES[source]), warn: source === 'missing' };
}
