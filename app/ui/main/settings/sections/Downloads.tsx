// The page "Downloads": where files go and the engine's limits.

import { Icon } from '../../../assets/icons/Icon';
import { NumberField, Select, SettingRow, SettingsGroup, SwitchRow } from '../../../shell/controls';
import { pickFolder } from '../../../shell/pickers';
import type { ConflictAction } from '../../../shell/records/generated';
import { settingBounds } from '../../../shell/records/tables';
import { t } from '../../../texts';
import { save, type SectionData } from '../section_data';
import { sheetRange } from '../setting_range';

export function DownloadsSection({ settings }: SectionData) {
  const d = settings.downloads;
  const set = (change: Partial<typeof d>) => void save('downloads', change);
  const change = async () => {
    const folder = await pickFolder(d.defaultDir || null);
    if (folder !== null) set({ defaultDir: folder });
  };
  const conflicts: { value: ConflictAction; label: string }[] = [
    { value: 'ask', label: t('Ask me') }, { value: 'rename', label: t('Rename the new file') }, { value: 'overwrite', label: t('Overwrite') },
  ];
  return (
    <>
      <SettingsGroup title={t('Where files go')}>
        <SettingRow title={t('Default folder')} hint={d.defaultDir}>
          <button type="button" className="button button--sm" onClick={() => void change()}>
            <Icon name="folder-open" size={14} />
            <span>{t('Change…')}</span>
          </button>
        </SettingRow>
        <SwitchRow title={t('Sort into category folders')} hint={t('Video → Downloads/Video, Programs → Downloads/Programs …')}
          checked={d.useCategoryFolders} onChange={(useCategoryFolders) => set({ useCategoryFolders })} />
        <SettingRow title={t('When the file already exists')}>
          <Select value={d.conflict} options={conflicts} width={200} label={t('When the file already exists')}
            onChange={(conflict) => set({ conflict })} />
        </SettingRow>
      </SettingsGroup>
      <SettingsGroup title={t('Engine')}>
        <SettingRow title={t('Connections per download')} hint={t('Vandu splits files into this many segments (work-stealing keeps all busy)')}>
          <NumberField value={d.defaultConnections} {...sheetRange(settingBounds.downloads.defaultConnections, d)} width={90}
            label={t('Connections per download')} onCommit={(defaultConnections) => set({ defaultConnections })} />
        </SettingRow>
        <SettingRow title={t('Maximum connections')}>
          <NumberField value={d.maxConnections} {...sheetRange(settingBounds.downloads.maxConnections, d)} width={90} label={t('Maximum connections')}
            onCommit={(maxConnections) => set({ maxConnections })} />
        </SettingRow>
        <SettingRow title={t('Retries before failing')} hint={t('Exponential back-off up to 30 s between attempts')}>
          <NumberField value={d.maxRetries} {...sheetRange(settingBounds.downloads.maxRetries, d)} width={90} label={t('Retries')} onCommit={(maxRetries) => set({ maxRetries })} />
        </SettingRow>
        <SettingRow title={t('Downloads at once')} hint={t('0 = no limit. The others wait and start as downloads finish, queues included')}>
          <NumberField value={d.maxSimultaneous} {...sheetRange(settingBounds.downloads.maxSimultaneous, d)} width={90} label={t('Downloads at once')}
            onCommit={(maxSimultaneous) => set({ maxSimultaneous })} />
        </SettingRow>
        <SwitchRow title={t('Start downloads automatically')} checked={d.autoStart} onChange={(autoStart) => set({ autoStart })} />
        <SwitchRow title={t('Verify checksums when known')} checked={d.verifyChecksums} onChange={(verifyChecksums) => set({ verifyChecksums })} />
        <SwitchRow title={t('Use server timestamp')} hint={t('Set downloaded file dates from the server when available')}
          checked={d.useServerTimestamp} onChange={(useServerTimestamp) => set({ useServerTimestamp })} />
      </SettingsGroup>
    </>
  );
}
