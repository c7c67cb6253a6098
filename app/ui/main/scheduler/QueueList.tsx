// The scheduler's queue list: one entry per stored queue (icon, shown name, "Running", the
// schedule's summary or "Manual start"), an unsaved new copy marked "Not saved yet", and
// "New queue". A click selects; unsaved edits are dropped without asking.

import { useStore } from 'zustand';
import { Icon } from '../../assets/icons/Icon';
import type { Queue } from '../../shell/records/generated';
import { t, translatedName } from '../../texts';
import { queueIcon, queueLine } from './schedule_summary';
import type { SchedulerStore } from './scheduler_store';

export function QueueList({ store, queues }: { store: SchedulerStore; queues: readonly Queue[] }) {
  const selectedId = useStore(store, (s) => s.selectedId);
  const copy = useStore(store, (s) => s.copy);
  const unsaved = copy !== null && !queues.some((q) => q.id === copy.id) ? copy : null;
  return (
    <nav className="scheduler__list" aria-label={t('Queues')}>
      {queues.map((queue) => (
        <button key={queue.id} type="button" className={`sched-queue${queue.id === selectedId ? ' is-on' : ''}`}
          aria-current={queue.id === selectedId ? 'true' : undefined} data-queue={queue.id}
          onClick={() => store.getState().select(queue.id, queues)}>
          <Icon name={queueIcon(queue)} size={16} />
          <span className="sched-queue__text">
            <span className="sched-queue__name">{translatedName(queue.name)}</span>
            <span className="sched-queue__line">{queueLine(queue)}</span>
          </span>
        </button>
      ))}
      {unsaved ? (
        <div className="sched-queue is-on sched-queue--new" aria-current="true" data-queue={unsaved.id}>
          <Icon name="plus" size={16} />
          <span className="sched-queue__text">
            <span className="sched-queue__name">{unsaved.name}</span>
            <span className="sched-queue__line">{t('Not saved yet')}</span>
          </span>
        </div>
      ) : null}
      <button type="button" className="button button--quiet scheduler__new" onClick={() => store.getState().startNew(queues)}>
        <Icon name="plus" size={14} /> {t('New queue')}
      </button>
    </nav>
  );
}
