// The page "Notifications & sounds": system notifications, and the sounds of finished and failed
// downloads and finished queues with their pickers and the volume.

import { useState } from 'react';
import { Select, SettingRow, SettingsGroup, Slider, SwitchRow } from '../../../shell/controls';
import { after } from '../../../shell/clock';
import { pickFile } from '../../../shell/pickers';
import type { Sounds } from '../../../shell/records/generated';
import { AUDIO_EXTENSIONS, type SoundKind } from '../../../shell/sound/sound_choices';
import { pickerOptions, pickerPatch, pickerValue } from '../../../shell/sound/sound_picker';
import { playSoundFor } from '../../../shell/sound/page_sound';
import { t } from '../../../texts';
import { save, type SectionData } from '../section_data';
import { SmallButton } from './SmallButton';

// A choice is saved and, 150 ms later, previewed.
export const PREVIEW_DELAY_MS = 150;

async function choose(kind: SoundKind, option: string, sounds: Sounds): Promise<void> {
  let chosen: string | null = null;
  if (option === 'choose') {
    chosen = await pickFile([{ name: t('Audio files'), extensions: [...AUDIO_EXTENSIONS] }]);
    if (chosen === null) return;
    option = 'custom';
  }
  void save('sounds', pickerPatch(kind, option, sounds, chosen));
  after(PREVIEW_DELAY_MS, () => void (kind === 'complete' ? playSoundFor(kind, option) : playSoundFor(kind)));
}

function SoundPicker({ kind, title, hint, sounds }: { kind: SoundKind; title: string; hint?: string; sounds: Sounds }) {
  return (
    <SettingRow title={title} hint={hint}>
      <Select value={pickerValue(kind, sounds)} options={pickerOptions(kind, sounds)} width={200} label={title}
        onChange={(option) => void choose(kind, option, sounds)} />
    </SettingRow>
  );
}

// The slider shows the value moved to while its saves are on their way, and follows the stored
// volume whenever that changes.
function VolumeSlider({ stored }: { stored: number }) {
  const [shown, setShown] = useState(stored);
  const [seen, setSeen] = useState(stored);
  if (seen !== stored) {
    setSeen(stored);
    setShown(stored);
  }
  return (
    <Slider value={shown} min={0} max={1} step={0.01} label={t('Volume')} onChange={(volume) => {
      setShown(volume);
      void save('sounds', { volume });
    }} />
  );
}

export function SoundsSection({ settings }: SectionData) {
  const s = settings.sounds;
  const set = (change: Partial<Sounds>) => void save('sounds', change);
  return (
    <>
      <SettingsGroup title={t('Notifications')}>
        <SwitchRow title={t('System notifications')} hint={t('When downloads finish or fail while Vandu is in the background')}
          checked={settings.general.notifications} onChange={(notifications) => void save('general', { notifications })} />
      </SettingsGroup>
      <SettingsGroup title={t('Sounds')}>
        <SwitchRow title={t('Play sounds')} checked={s.enabled} onChange={(enabled) => set({ enabled })} />
        <SwitchRow title={t('Download complete')} checked={s.onComplete} onChange={(onComplete) => set({ onComplete })} />
        <SoundPicker kind="complete" title={t('Download complete sound')} sounds={s}
          hint={t('Plays when you pick one. A file of your own plays up to 5 seconds')} />
        <SwitchRow title={t('Download failed')} checked={s.onFailed} onChange={(onFailed) => set({ onFailed })} />
        <SoundPicker kind="failed" title={t('Download failed sound')} sounds={s} />
        <SwitchRow title={t('Queue finished')} checked={s.onQueueDone} onChange={(onQueueDone) => set({ onQueueDone })} />
        <SoundPicker kind="queue" title={t('Queue finished sound')} sounds={s} />
        <SettingRow title={t('Volume')}>
          <div className="sound-volume">
            <VolumeSlider stored={s.volume} />
            <SmallButton icon="sound" label={t('Test')} run={() => void playSoundFor('complete')} />
          </div>
        </SettingRow>
      </SettingsGroup>
    </>
  );
}
