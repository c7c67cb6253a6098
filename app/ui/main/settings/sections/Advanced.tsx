// The page "Advanced": backup of the list and the settings, the site grabber's defaults, and
// troubleshooting (the data folder, the diagnostics archive, the welcome guide).

import { NumberField, SettingRow, SettingsGroup, SwitchRow } from '../../../shell/controls';
import { openPath } from '../../../shell/bridge/commands';
import type { Grabber } from '../../../shell/records/generated';
import { settingBounds } from '../../../shell/records/tables';
import { saveSettings } from '../../../shell/settings/save_settings';
import { itemStore } from '../../../shell/stores/item_store';
import { toastOnError } from '../../../shell/stores/toast_store';
import { t } from '../../../texts';
import { save, type SectionData } from '../section_data';
import { sheetRange } from '../setting_range';
import { exportTo, importFrom } from './backup';
import { SmallButton } from './SmallButton';

function BackupButtons({ kind }: { kind: 'list' | 'settings' }) {
  return (
    <span className="srow__buttons">
      <SmallButton icon="upload" label={t('Export…')} run={() => void exportTo(kind)} />
      <SmallButton icon="download" label={t('Import…')} run={() => void importFrom(kind)} />
    </span>
  );
}

export function AdvancedSection({ settings }: SectionData) {
  const g = settings.grabber;
  const set = (change: Partial<Grabber>) => void save('grabber', change);
  // Set by the bootstrap, before the sheet can draw, and never changed: read as it is (also by
  // the search's off-screen drawing).
  const dataDir = itemStore.getState().dataDir;
  return (
    <>
      <SettingsGroup title={t('Backup')}>
        <SettingRow title={t('Download list')} hint={t('All downloads with their state, as JSON')}>
          <BackupButtons kind="list" />
        </SettingRow>
        <SettingRow title={t('Settings')}>
          <BackupButtons kind="settings" />
        </SettingRow>
      </SettingsGroup>
      <SettingsGroup title={t('Site grabber defaults')}>
        <SettingRow title={t('Link depth')}>
          <NumberField value={g.defaultDepth} {...sheetRange(settingBounds.grabber.defaultDepth, g)} width={90} label={t('Default depth')}
            onCommit={(defaultDepth) => set({ defaultDepth })} />
        </SettingRow>
        <SettingRow title={t('Maximum pages')}>
          <NumberField value={g.maxPages} {...sheetRange(settingBounds.grabber.maxPages, g)} width={110} label={t('Maximum pages')}
            onCommit={(maxPages) => set({ maxPages })} />
        </SettingRow>
        <SettingRow title={t('Parallel requests')}>
          <NumberField value={g.concurrentRequests} {...sheetRange(settingBounds.grabber.concurrentRequests, g)} width={90} label={t('Parallel requests')}
            onCommit={(concurrentRequests) => set({ concurrentRequests })} />
        </SettingRow>
        <SwitchRow title={t('Respect robots.txt')} checked={g.respectRobots} onChange={(respectRobots) => set({ respectRobots })} />
      </SettingsGroup>
      <SettingsGroup title={t('Troubleshooting')}>
        <SettingRow title={t('Data folder')} hint={dataDir}>
          <SmallButton icon="folder-open" label={t('Open')} run={() => void toastOnError(openPath(dataDir))} />
        </SettingRow>
        <SettingRow title={t('Diagnostics')} hint={t('Logs, settings (passwords removed) and integration status in one zip')}>
          <SmallButton icon="upload" label={t('Export…')} run={() => void exportTo('diagnostics')} />
        </SettingRow>
        <SettingRow title={t('Run the welcome guide again')}>
          <SmallButton label={t('Start')} run={() => void saveSettings({ onboardingDone: false })} />
        </SettingRow>
      </SettingsGroup>
    </>
  );
}
