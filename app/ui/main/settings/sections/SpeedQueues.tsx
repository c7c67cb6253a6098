// The page "Speed & queues": the global speed limiter and one row per queue.

import { SettingRow, SettingsGroup, SpeedField, SwitchRow } from '../../../shell/controls';
import type { Queue } from '../../../shell/records/generated';
import { uiStore } from '../../../shell/stores/ui_store';
import { t, translatedName } from '../../../texts';
import { scheduleSummary } from '../../scheduler/schedule_summary';
import { save, type SectionData } from '../section_data';

// "{count} at a time · {schedule or manual start}[ · running]".
export function queueHint(queue: Queue): string {
  const parts = [t('{count} at a time', { count: queue.maxConcurrent })];
  parts.push(queue.schedule.enabled ? scheduleSummary(queue.schedule) : t('manual start'));
  if (queue.running) parts.push(t('running'));
  return parts.join(' · ');
}

export function SpeedQueuesSection({ settings, queues }: SectionData) {
  const d = settings.downloads;
  return (
    <>
      <SettingsGroup title={t('Global speed limiter')}>
        <SwitchRow title={t('Limit total download speed')} hint={t('Quick toggle: Ctrl+L or the toolbar')}
          checked={d.speedLimiterEnabled} onChange={(speedLimiterEnabled) => void save('downloads', { speedLimiterEnabled })} />
        <SettingRow title={t('Limit')}>
          <SpeedField value={d.speedLimit} width={150} label={t('Speed limit')} onCommit={(speedLimit) => void save('downloads', { speedLimit })} />
        </SettingRow>
      </SettingsGroup>
      <SettingsGroup title={t('Queues')}>
        {queues.map((queue) => (
          <SettingRow key={queue.id} title={translatedName(queue.name)} hint={queueHint(queue)}>
            <button type="button" className="button button--sm"
              onClick={() => uiStore.getState().openSheet({ kind: 'scheduler', queueId: queue.id })}>{t('Edit…')}</button>
          </SettingRow>
        ))}
      </SettingsGroup>
    </>
  );
}
