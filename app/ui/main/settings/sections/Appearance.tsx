// The page "Appearance": the interface style (kept on this computer, not in the settings) with
// what the glass style draws and motion, the theme cards, the accent swatches and the layout.
// Glass, Classic and "Liquid glass" are explained together, in the interface style's group; the
// "Liquid glass" switch shows only with the glass style, the one whose blur it turns off.
// The "Window material" row is left out: the window cannot show a native material behind its
// page here (`native_material` answers false), so the switch would change nothing.

import { Icon } from '../../../assets/icons/Icon';
import { setInterfaceStyle, type InterfaceStyle } from '../../../shell/appearance/interface_style';
import { Segmented, SettingRow, SettingsGroup, Switch, SwitchRow } from '../../../shell/controls';
import type { Density, MotionPref, Theme } from '../../../shell/records/generated';
import { uiStore } from '../../../shell/stores/ui_store';
import { markText, t } from '../../../texts';
import { save, type SectionData } from '../section_data';

const THEMES: readonly { value: Theme; label: string; preview: string }[] = [
  { value: 'light', label: markText('Light'), preview: 'pv-light' },
  { value: 'dark', label: markText('Dark'), preview: 'pv-dark' },
  { value: 'system', label: markText('Match system'), preview: 'pv-sys' },
];

// Each swatch is drawn in its accent's own colours on the theme in force (tokens.css).
const ACCENTS: readonly { value: string; label: string }[] = [
  { value: 'nuvex', label: markText('Vandu') },
  { value: 'graphite', label: markText('Graphite') },
];

function ThemePreview({ kind }: { kind: string }) {
  return (
    <span className={`tprev ${kind}`} aria-hidden="true">
      <span className="tprev__side"><i /><i /><i /></span>
      <span className="tprev__main">
        <span className="tprev__head"><b /><i /><i /><i /></span>
      </span>
    </span>
  );
}

export function AppearanceSection({ settings, style, bottomOpen }: SectionData) {
  const a = settings.appearance;
  const set = (change: Partial<typeof a>) => void save('appearance', change);
  const accent = a.accent || 'nuvex';
  const styles: { value: InterfaceStyle; label: string }[] = [{ value: 'glass', label: t('Glass') }, { value: 'classic', label: t('Classic') }];
  const motions: { value: MotionPref; label: string }[] = [
    { value: 'system', label: t('System') }, { value: 'full', label: t('Full') }, { value: 'reduced', label: t('Reduced') },
  ];
  const densities: { value: Density; label: string }[] = [{ value: 'comfortable', label: t('Comfortable') }, { value: 'compact', label: t('Compact') }];
  return (
    <>
      <p className="slead">{t('Vandu follows your system theme unless you pick one.')}</p>
      <SettingsGroup title={t('Interface style')}>
        <SettingRow title={t('Interface')}
          hint={t('Glass: translucent layers, cursor light and opening ripples. Classic: solid surfaces without them.')}>
          <Segmented small value={style} options={styles} label={t('Interface style')} onChange={setInterfaceStyle} />
        </SettingRow>
        {style === 'glass' ? (
          <SwitchRow title={t('Liquid glass')} hint={t('Frosted blur behind the glass sidebar, toolbars and menus; off makes them solid')}
            checked={!a.reduceTransparency} onChange={(on) => set({ reduceTransparency: !on })} />
        ) : null}
        <SettingRow title={t('Motion')}>
          <Segmented small value={a.motion} options={motions} label={t('Motion')} onChange={(motion) => set({ motion })} />
        </SettingRow>
      </SettingsGroup>
      <SettingsGroup title={t('Theme')}>
        <div className="themes">
          {THEMES.map((theme) => (
            <button key={theme.value} type="button" className={`tcard${a.theme === theme.value ? ' on' : ''}`}
              aria-pressed={a.theme === theme.value} onClick={() => set({ theme: theme.value })}>
              <ThemePreview kind={theme.preview} />
              <span className="tcard__label">{t(theme.label)}</span>
            </button>
          ))}
        </div>
      </SettingsGroup>
      <SettingsGroup title={t('Accent colour')}>
        <div className="accents">
          {ACCENTS.map((swatch) => (
            <button key={swatch.value} type="button" className={`sw${accent === swatch.value ? ' on' : ''}`} data-accent={swatch.value}
              aria-pressed={accent === swatch.value} aria-label={t(swatch.label)} data-tip={t(swatch.label)}
              onClick={() => set({ accent: swatch.value })}>
              {accent === swatch.value ? <Icon name="check" size={14} /> : null}
            </button>
          ))}
          <span className="accents__note">{t('Used for highlights and progress bars.')}</span>
        </div>
      </SettingsGroup>
      <SettingsGroup title={t('Layout')}>
        <SwitchRow title={t('Compact view')} hint={t('Just the download list, without the sidebar, details pane and tips')}
          checked={a.compactView} onChange={(compactView) => set({ compactView })} />
        <SwitchRow title={t('Categories in the sidebar')}
          hint={t('To save everything into one folder, turn off Sort into category folders in Downloads')}
          checked={a.showCategories} onChange={(showCategories) => set({ showCategories })} />
        <SettingRow title={t('Row density')} hint={t('Compact fits ~45% more rows')}>
          <Segmented small value={a.density} options={densities} label={t('Row density')} onChange={(density) => set({ density })} />
        </SettingRow>
        <SettingRow title={t('Details pane')} hint={t('Connections, speed and info under the list')}>
          <Switch checked={bottomOpen && !a.compactView} disabled={a.compactView} label={t('Details pane')}
            onChange={(open) => uiStore.getState().setBottom({ bottomOpen: open })} />
        </SettingRow>
      </SettingsGroup>
    </>
  );
}
