// The page "Appearance & performance": the graphics level in force with what it was chosen from,
// the quality and its automatic rules, the three effect intensities, and "Reduce motion". All but
// "Reduce motion" are this computer's graphics preferences (local storage, followed by the other
// windows); "Reduce motion" is a Settings key.

import { Icon } from '../../../../assets/icons/Icon';
import { Segmented, SettingRow, SettingsGroup, Slider, SwitchRow } from '../../../../shell/controls';
import { LEVEL_TABLE, type Level } from '../../../../shell/graphics/level';
import { graphicsStore, useGraphics } from '../../../../shell/graphics/graphics_store';
import { INTENSITY_MAX, isDefaultPrefs, type GraphicsPrefs, type Quality } from '../../../../shell/graphics/prefs';
import { markText, t } from '../../../../texts';
import { save, type SectionData } from '../../section_data';
import { gfxFacts } from './gfx_facts';
import './graphics.css';

// Automatic, then the levels richest first, each by its name.
const QUALITIES: readonly { value: Quality; label: string }[] = [
  { value: 'auto', label: markText('Automatic') },
  ...(['high', 'balanced', 'performance', 'saver'] as const).map((level) => ({ value: level, label: LEVEL_TABLE[level].name })),
];

type Intensity = 'blur' | 'reflection' | 'animation';
const EFFECTS: readonly { key: Intensity; title: string; hint: string }[] = [
  { key: 'blur', title: markText('Blur intensity'), hint: markText('Frosted glass behind menus, dialogs and toolbars') },
  { key: 'reflection', title: markText('Reflection intensity'), hint: markText('The light that follows the cursor across glass') },
  { key: 'animation', title: markText('Animation intensity'), hint: markText("Press depth, opening ripples and transitions; 0% keeps the UI still") },
];

const setPrefs = (change: Partial<GraphicsPrefs>) => graphicsStore.getState().setPrefs(change);
const levelName = (level: Level) => t(LEVEL_TABLE[level].name);

function StatusCard() {
  const level = useGraphics((s) => s.level);
  const base = useGraphics((s) => s.base);
  const reason = useGraphics((s) => s.reason);
  const quality = useGraphics((s) => s.prefs.quality);
  const profile = useGraphics((s) => s.profile);
  const gpu = useGraphics((s) => s.gpu);
  const lowered = reason !== null && level !== base;
  const facts = gfxFacts(profile, gpu, { width: window.screen?.width ?? 0, height: window.screen?.height ?? 0, ratio: window.devicePixelRatio || 1 });
  return (
    <div className="gfx-now glass-card card-lit" data-level={level}>
      <div className="gfx-now__head">
        <span className="gfx-now__icon"><Icon name={level === 'saver' ? 'pause' : 'monitor'} size={20} /></span>
        <div className="gfx-now__text">
          <div className="gfx-now__cap">{t('Current graphics profile')}</div>
          <div className="gfx-now__name">{levelName(level)}</div>
          <div className="gfx-now__desc">{t(LEVEL_TABLE[level].description)}</div>
        </div>
        <div className="gfx-now__badges">
          <span className="sbadge">{quality === 'auto' ? t('Automatic') : t('Manual')}</span>
          {lowered ? (
            <span className="sbadge sbadge--warn" data-tip={t(reason)}>{t('Lowered from {level}', { level: levelName(base) })}</span>
          ) : null}
        </div>
      </div>
      {lowered ? <p className="gfx-now__reason">{t(reason)}</p> : null}
      <dl className="gfx-facts">
        {facts.map((fact) => (
          <div key={fact.label} className="gfx-facts__row">
            <dt>{t(fact.label)}</dt>
            <dd data-tip={fact.tip}>{fact.value}</dd>
          </div>
        ))}
      </dl>
    </div>
  );
}

export function GraphicsSection({ settings }: SectionData) {
  const prefs = useGraphics((s) => s.prefs);
  const level = useGraphics((s) => s.level);
  const base = useGraphics((s) => s.base);
  const osReducedMotion = useGraphics((s) => s.osReducedMotion);
  const motion = settings.appearance.motion;
  const reduced = motion === 'reduced';
  const qualities = QUALITIES.map((q) => ({ value: q.value, label: t(q.label) }));
  return (
    <>
      <p className="slead">{t("Only changes how Vandu looks. Download speed isn't affected.")}</p>
      <StatusCard />
      <SettingsGroup title={t('Graphics quality')}>
        <SettingRow title={t('Quality')}
          hint={prefs.quality === 'auto' ? t('Picked from this PC: {level}', { level: levelName(base) }) : t(LEVEL_TABLE[prefs.quality].description)}>
          <Segmented small value={prefs.quality} options={qualities} label={t('Graphics quality')} onChange={(quality) => setPrefs({ quality })} />
        </SettingRow>
        <SwitchRow title={t('Automatic adjustment')} hint={t('Lighter effects while your PC is busy')}
          checked={prefs.autoAdjust} onChange={(autoAdjust) => setPrefs({ autoAdjust })} />
        <SwitchRow title={t('Follow power saver')} hint={t('Lightest effects in power saver mode or on low battery')}
          checked={prefs.batteryIntegration} onChange={(batteryIntegration) => setPrefs({ batteryIntegration })} />
      </SettingsGroup>
      <SettingsGroup title={t('Effects')}>
        {EFFECTS.map((effect) => (
          <SettingRow key={effect.key} title={t(effect.title)}
            hint={level === 'saver' && effect.key !== 'animation' ? t('Off while the Power saver profile is active') : t(effect.hint)}>
            <div className="gfx-slider">
              <Slider value={prefs[effect.key]} min={0} max={INTENSITY_MAX} step={0.05} label={t(effect.title)}
                onChange={(value) => setPrefs({ [effect.key]: value })} />
              <span className="gfx-slider__value">{Math.round(prefs[effect.key] * 100)}%</span>
            </div>
          </SettingRow>
        ))}
        <SwitchRow title={t('Reduce motion')}
          hint={osReducedMotion && !reduced ? t('The system asks for less animation; Vandu follows it') : t('Cross-fades instead of movement')}
          checked={reduced} onChange={(on) => void save('appearance', { motion: on ? 'reduced' : 'system' })} />
      </SettingsGroup>
      <button type="button" className="button gfx-reset" disabled={isDefaultPrefs(prefs)} onClick={() => graphicsStore.getState().reset()}>
        <Icon name="refresh" size={14} />
        {t('Reset to automatic')}
      </button>
    </>
  );
}
