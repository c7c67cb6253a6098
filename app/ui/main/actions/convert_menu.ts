// The item menu's "Convert to" and "Make smaller" for one finished picture, sound or video.

import type { DownloadItem } from '../../shell/records/generated';
import type { MenuEntry } from '../../shell/stores/ui_store';
import { convertibleItemPath } from '../../shell/media/item_paths';
import { presetMenuLabel, SHRINK_PRESETS } from '../../shell/media/presets';
import { openToolsWindow, quickConvert } from '../../shell/media/quick_convert';
import { GIF_MAX_SECONDS, quickConvertTargets, TARGET_NAMES } from '../../shell/media/targets';
import { t } from '../../texts';

const separator: MenuEntry = { type: 'separator' };

/** A separator and the two submenus, or nothing when the item cannot be converted. */
export function convertMenuEntries(item: DownloadItem): MenuEntry[] {
  const path = convertibleItemPath(item);
  if (path === null) return [];
  const duration = item.media?.duration ?? null;
  const targets = quickConvertTargets(item.fileName).filter((target) => target !== 'gif' || duration === null || duration <= GIF_MAX_SECONDS);
  const convert: MenuEntry[] = [
    ...targets.map((target): MenuEntry => ({ type: 'item', label: TARGET_NAMES[target], run: () => void quickConvert(item, target) })),
    separator,
    { type: 'item', label: t('More…'), run: () => void openToolsWindow({ tab: 'convert', paths: [path] }) },
  ];
  const shrink: MenuEntry[] = [
    ...SHRINK_PRESETS.map((preset): MenuEntry => ({
      type: 'item', label: presetMenuLabel(preset.id),
      run: () => void openToolsWindow({ tab: 'shrink', paths: [path], preset: preset.id }),
    })),
    separator,
    { type: 'item', label: t('Custom size…'), run: () => void openToolsWindow({ tab: 'shrink', paths: [path], preset: 'custom' }) },
  ];
  return [
    separator,
    { type: 'item', label: t('Convert to'), icon: 'convert', submenu: convert },
    { type: 'item', label: t('Make smaller'), icon: 'shrink', submenu: shrink },
  ];
}
