// Backup of the download list and the settings, and the diagnostics archive: the default file
// names (dated by the UTC day) and the export and import steps with their toasts.

import { exportDiagnostics, exportList, exportSettings, importList, importSettings } from '../../../shell/bridge/commands';
import { now } from '../../../shell/clock';
import { pickFile, pickSaveFile, type FileFilter } from '../../../shell/pickers';
import { itemStore } from '../../../shell/stores/item_store';
import { toast, toastOnError } from '../../../shell/stores/toast_store';
import { t } from '../../../texts';

// The UTC date as YYYY-MM-DD: an export just after local midnight east of UTC carries the day before.
export const utcDate = (ms: number): string => new Date(ms).toISOString().slice(0, 10);

export type ExportKind = 'list' | 'settings' | 'diagnostics';

const exports: Record<ExportKind, { name: (date: string) => string; filter: FileFilter; run: (path: string) => Promise<unknown> }> = {
  list: { name: (d) => `nuvex-downloads-${d}.json`, filter: { name: 'JSON', extensions: ['json'] }, run: exportList },
  settings: { name: (d) => `nuvex-settings-${d}.json`, filter: { name: 'JSON', extensions: ['json'] }, run: exportSettings },
  diagnostics: { name: (d) => `nuvex-diagnostics-${d}.zip`, filter: { name: 'Zip', extensions: ['zip'] }, run: exportDiagnostics },
};

export const exportName = (kind: ExportKind, ms: number): string => exports[kind].name(utcDate(ms));

export async function exportTo(kind: ExportKind): Promise<void> {
  const e = exports[kind];
  const path = await pickSaveFile(exportName(kind, now()), [e.filter]);
  if (path === null) return;
  const done = await toastOnError(e.run(path), t('Export failed'));
  if (done !== undefined) toast(t('Exported'), { kind: 'success', body: path });
}

export async function importFrom(kind: 'list' | 'settings'): Promise<void> {
  const path = await pickFile([{ name: 'JSON', extensions: ['json'] }]);
  if (path === null) return;
  if (kind === 'list') {
    const count = await toastOnError(importList(path), t('Import failed'));
    if (count !== undefined) toast(t('{count} downloads imported', { count }), { kind: 'success' });
    return;
  }
  const settings = await toastOnError(importSettings(path), t('Import failed'));
  if (settings === undefined) return;
  itemStore.getState().applySettings(settings);
  toast(t('Settings imported'), { kind: 'success' });
}
