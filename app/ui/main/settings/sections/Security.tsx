// The page "Security & antivirus": scanning finished downloads, with a scanner of the user's own.

import { ListField, Select, SettingRow, SettingsGroup, SwitchRow, TextField } from '../../../shell/controls';
import { pickFile } from '../../../shell/pickers';
import type { Antivirus, AntivirusKind } from '../../../shell/records/generated';
import { t } from '../../../texts';
import { save, type SectionData } from '../section_data';
import { SmallButton } from './SmallButton';

// Microsoft Defender has no form here: "Automatic" means ClamAV, and a stored `defender` shows as
// its raw value.
const scanners = (): { value: AntivirusKind; label: string }[] => [
  { value: 'auto', label: t('Automatic') }, { value: 'clamav', label: t('ClamAV') }, { value: 'custom', label: t('Custom command') },
];

export function SecuritySection({ settings }: SectionData) {
  const a = settings.antivirus;
  const set = (change: Partial<Antivirus>) => void save('antivirus', change);
  // Programs carry no extension here, so the picker offers every file.
  const browse = async () => {
    const path = await pickFile([{ name: t('All files'), extensions: ['*'] }]);
    if (path !== null) set({ command: path });
  };
  return (
    <SettingsGroup title={t('Scan finished downloads')}>
      <SwitchRow title={t('Scan with an antivirus')} checked={a.enabled} onChange={(enabled) => set({ enabled })} />
      <SettingRow title={t('Scanner')}>
        <Select value={a.kind} options={scanners()} width={200} label={t('Scanner')} onChange={(kind) => set({ kind })} />
      </SettingRow>
      {a.kind === 'custom' ? (
        <>
          <SettingRow title={t('Program')}>
            <div className="srow__pair">
              <TextField value={a.command} mono label={t('Scanner program')} onCommit={(command) => set({ command })} />
              <SmallButton icon="open-file" label={t('Browse…')} run={() => void browse()} />
            </div>
          </SettingRow>
          <SettingRow title={t('Arguments')} hint={t('{file} is replaced by the downloaded file path')}>
            <TextField value={a.args} mono label={t('Scanner arguments')} placeholder={'"{file}"'} onCommit={(args) => set({ args })} />
          </SettingRow>
        </>
      ) : null}
      <SettingRow title={t('Only these extensions')} hint={t('Empty = scan every file')} alignTop>
        <ListField value={a.extensions} rows={2} label={t('Scanned extensions')} placeholder="exe, msi, zip"
          onCommit={(extensions) => set({ extensions })} />
      </SettingRow>
    </SettingsGroup>
  );
}
