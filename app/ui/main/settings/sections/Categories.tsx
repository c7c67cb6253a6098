// The pages "Categories" (one row per category, each opening the category editor) and
// "Scheduler" (each queue's schedule and its next start).

import { useEffect, useState } from 'react';
import { Icon } from '../../../assets/icons/Icon';
import { nextScheduleRuns } from '../../../shell/bridge/commands';
import { SettingRow, SettingsGroup } from '../../../shell/controls';
import type { Category, Queue } from '../../../shell/records/generated';
import { uiStore } from '../../../shell/stores/ui_store';
import { categoryIcon, t, translatedName } from '../../../texts';
import { scheduleSummary } from '../../scheduler/schedule_summary';
import type { SectionData } from '../section_data';

// The first 10 extensions and the save folder, the non-empty ones joined; "No extensions" when both are empty.
export function categoryHint(category: Category): string {
  const parts = [category.extensions.slice(0, 10).join(' '), category.saveDir ?? ''].filter((part) => part !== '');
  return parts.length > 0 ? parts.join(' · ') : t('No extensions');
}

export function CategoriesSection({ categories }: SectionData) {
  const edit = (category?: Category) => uiStore.getState().openDialog(category ? { kind: 'category', category } : { kind: 'category' });
  return (
    <>
      <p className="slead">{t('New downloads are sorted by extension. Built-in categories can be edited but not deleted.')}</p>
      <SettingsGroup>
        {categories.map((category) => (
          <SettingRow key={category.id} hint={categoryHint(category)}
            title={<><Icon name={categoryIcon(category)} size={16} />{translatedName(category.name)}</>}>
            <button type="button" className="button button--sm" onClick={() => edit(category)}>{t('Edit…')}</button>
          </SettingRow>
        ))}
      </SettingsGroup>
      <button type="button" className="button" onClick={() => edit()}>
        <Icon name="plus" size={14} />
        <span>{t('New category')}</span>
      </button>
    </>
  );
}

export type ScheduleRuns = readonly (readonly [string, string | null])[];

// The schedule's summary and its next start, or "Not scheduled" while the schedule is off.
export function scheduleHint(queue: Queue, runs: ScheduleRuns): string {
  if (!queue.schedule.enabled) return t('Not scheduled');
  const next = runs.find(([id]) => id === queue.id)?.[1];
  const summary = scheduleSummary(queue.schedule);
  return next ? `${summary} · ${t('next {time}', { time: next })}` : summary;
}

function QueueBadge({ queue }: { queue: Queue }) {
  if (queue.running) return <span className="sbadge sbadge--accent">{t('Running')}</span>;
  if (queue.schedule.enabled) return <span className="sbadge sbadge--info">{t('Scheduled')}</span>;
  return <span className="sbadge">{t('Manual')}</span>;
}

export function SchedulerSection({ queues }: SectionData) {
  const [runs, setRuns] = useState<ScheduleRuns>([]);
  useEffect(() => {
    let live = true;
    nextScheduleRuns().then((list) => live && setRuns(list as ScheduleRuns), () => {});
    return () => void (live = false);
  }, []);
  return (
    <>
      <p className="slead">{t('Queues start, stop and run an action on their own schedule.')}</p>
      <SettingsGroup>
        {queues.map((queue) => (
          <SettingRow key={queue.id} title={translatedName(queue.name)} hint={scheduleHint(queue, runs)}>
            <QueueBadge queue={queue} />
          </SettingRow>
        ))}
      </SettingsGroup>
      <button type="button" className="button button--primary" onClick={() => uiStore.getState().openSheet({ kind: 'scheduler' })}>
        <Icon name="scheduler" size={14} />
        <span>{t('Open scheduler')}</span>
      </button>
    </>
  );
}
