// The scheduler sheet's content: the queue list on the left, the edit pane of the working copy
// (name, next run, "Schedule enabled", the Schedule and Files tabs) and the footer. Nothing is sent
// until the user saves, runs, stops, deletes or reorders; closing drops unsaved edits.

import { useEffect, useLayoutEffect, useState } from 'react';
import { useStore } from 'zustand';
import * as commands from '../../shell/bridge/commands';
import { Switch } from '../../shell/controls';
import { now } from '../../shell/clock';
import type { Queue } from '../../shell/records/generated';
import { itemStore, useItemStore } from '../../shell/stores/item_store';
import { t } from '../../texts';
import { FilesTab } from './FilesTab';
import { QueueList } from './QueueList';
import { SchedulerFooter } from './SchedulerFooter';
import { ScheduleTab } from './ScheduleTab';
import { createSchedulerStore, nextRunOf, type NextRuns, type SchedulerStore } from './scheduler_store';
import './scheduler.css';

// Asks for the next runs whenever the queue list changes (and at opening); only the newest answer
// counts, and a failure keeps the previous list.
function useNextRuns(store: SchedulerStore, queues: readonly Queue[]) {
  useEffect(() => {
    let current = true;
    commands.nextScheduleRuns().then((runs) => {
      if (current) store.getState().setNextRuns(runs as NextRuns);
    }, () => {});
    return () => {
      current = false;
    };
  }, [store, queues]);
}

export function SchedulerSheet({ queueId }: { queueId?: string }) {
  const [store] = useState(() =>
    createSchedulerStore(queueId, itemStore.getState().queues, { now, newName: () => t('New queue') }));
  const queues = useItemStore((s) => s.queues);
  useLayoutEffect(() => store.getState().sync(queues), [store, queues]);
  useNextRuns(store, queues);
  const copy = useStore(store, (s) => s.copy);
  if (!copy) return <div className="scheduler scheduler--empty" />;
  return (
    <div className="scheduler">
      <QueueList store={store} queues={queues} />
      <section className="scheduler__pane">
        <PaneTop store={store} copy={copy} />
        <Tabs store={store} copy={copy} />
      </section>
      <SchedulerFooter store={store} copy={copy} queues={queues} />
    </div>
  );
}

function PaneTop({ store, copy }: { store: SchedulerStore; copy: Queue }) {
  const next = useStore(store, (s) => nextRunOf(s.nextRuns, copy.id));
  const edit = store.getState().edit;
  return (
    <div className="scheduler__top">
      <input className="input scheduler__name" data-autofocus aria-label={t('Queue name')} value={copy.name}
        onChange={(e) => {
          const name = e.target.value;
          edit((q) => ({ ...q, name }));
        }} />
      {copy.schedule.enabled && next ? <span className="scheduler__badge">{t('Next run {time}', { time: next })}</span> : null}
      <label className="scheduler__enabled">
        <span>{t('Schedule enabled')}</span>
        <Switch checked={copy.schedule.enabled} label={t('Schedule enabled')}
          onChange={(enabled) => edit((q) => ({ ...q, schedule: { ...q.schedule, enabled } }))} />
      </label>
    </div>
  );
}

function Tabs({ store, copy }: { store: SchedulerStore; copy: Queue }) {
  const tab = useStore(store, (s) => s.tab);
  const files = useItemStore((s) => {
    let count = 0;
    for (const item of Object.values(s.items)) if (item.queueId === copy.id && !item.trashed) count++;
    return count;
  });
  const setTab = store.getState().setTab;
  return (
    <>
      <div className="scheduler__tabs" role="tablist" aria-label={t('Scheduler')}>
        <button type="button" role="tab" aria-selected={tab === 'schedule'} onClick={() => setTab('schedule')}>{t('Schedule')}</button>
        <button type="button" role="tab" aria-selected={tab === 'files'} onClick={() => setTab('files')}>
          {t('Files')} <span className="scheduler__count">{files}</span>
        </button>
      </div>
      <div className="scheduler__tab" role="tabpanel">
        {tab === 'schedule' ? <ScheduleTab store={store} copy={copy} /> : <FilesTab queueId={copy.id} />}
      </div>
    </>
  );
}
