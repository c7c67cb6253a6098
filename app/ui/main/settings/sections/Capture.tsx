// The page "File types & capture": browser capture, what it takes over, the video button.

import { ListField, NumberField, Segmented, SettingRow, SettingsGroup, SwitchRow } from '../../../shell/controls';
import type { BypassKey } from '../../../shell/records/generated';
import { settingBounds } from '../../../shell/records/tables';
import { t } from '../../../texts';
import { save, type SectionData } from '../section_data';
import { sheetRange } from '../setting_range';

export function CaptureSection({ settings }: SectionData) {
  const c = settings.capture;
  const set = (change: Partial<typeof c>) => void save('capture', change);
  const keys: { value: BypassKey; label: string }[] = [
    { value: 'alt', label: t('Alt') }, { value: 'ctrl', label: t('Ctrl') }, { value: 'shift', label: t('Shift') }, { value: 'none', label: t('None') },
  ];
  return (
    <>
      <SettingsGroup title={t('Browser capture')}>
        <SwitchRow title={t('Take over downloads from the browser')} checked={c.enabled} onChange={(enabled) => set({ enabled })} />
        <SettingRow title={t('Skip with key')} hint={t('Hold this key while clicking to let the browser download instead')}>
          <Segmented small value={c.bypassKey} options={keys} label={t('Bypass key')} onChange={(bypassKey) => set({ bypassKey })} />
        </SettingRow>
        <SettingRow title={t('Ignore files smaller than')}>
          <NumberField value={c.minSizeKb} {...sheetRange(settingBounds.capture.minSizeKb, c)} suffix={t('KB')} width={120} label={t('Minimum size')}
            onCommit={(minSizeKb) => set({ minSizeKb })} />
        </SettingRow>
      </SettingsGroup>
      <SettingsGroup title={t('What to capture')}>
        <SettingRow title={t('File extensions')} alignTop>
          <ListField value={c.extensions} rows={3} label={t('Captured extensions')} onCommit={(extensions) => set({ extensions })} />
        </SettingRow>
        <SettingRow title={t('MIME types')} alignTop>
          <ListField value={c.mimeTypes} rows={2} label={t('Captured MIME types')} onCommit={(mimeTypes) => set({ mimeTypes })} />
        </SettingRow>
        <SettingRow title={t('Never capture from')} hint={t('Wildcards allowed')} alignTop>
          <ListField value={c.excludedSites} rows={2} label={t('Excluded sites')} placeholder="*.example.com"
            onCommit={(excludedSites) => set({ excludedSites })} />
        </SettingRow>
      </SettingsGroup>
      <SettingsGroup title={t('Video button')}>
        <SwitchRow title={t('Show “Download video” on web pages')} checked={c.videoButton} onChange={(videoButton) => set({ videoButton })} />
        <SettingRow title={t('Only for videos longer than')}>
          <NumberField value={c.videoMinDurationSecs} {...sheetRange(settingBounds.capture.videoMinDurationSecs, c)} suffix={t('s')} width={100} label={t('Minimum video duration')}
            onCommit={(videoMinDurationSecs) => set({ videoMinDurationSecs })} />
        </SettingRow>
      </SettingsGroup>
    </>
  );
}
