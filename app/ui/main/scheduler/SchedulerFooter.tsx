// The scheduler's footer: "Stop" or "Run now", "Delete queue" (neither built-in nor new, no
// confirmation), "Revert" and "Create queue" / "Save schedule". Saving and deleting put the answer's
// queue list in the store; the working copy stays as it was sent.

import { useStore } from 'zustand';
import * as commands from '../../shell/bridge/commands';
import type { Queue } from '../../shell/records/generated';
import { itemStore } from '../../shell/stores/item_store';
import { toast, toastOnError } from '../../shell/stores/toast_store';
import { t } from '../../texts';
import { isDirty } from './queue_record';
import { scheduleProblem } from './schedule_edits';
import type { SchedulerStore } from './scheduler_store';

export function SchedulerFooter({ store, copy, queues }: { store: SchedulerStore; copy: Queue; queues: readonly Queue[] }) {
  const stored = queues.find((q) => q.id === copy.id);
  const isNew = stored === undefined;
  const dirty = isDirty(copy, stored);
  const problem = scheduleProblem(copy.schedule, useStore(store, (s) => s.partial));

  const save = async () => {
    if (problem) return;
    const sent = copy;
    const list = await toastOnError(commands.upsertQueue(sent), t('Could not save the queue'));
    if (list === undefined) return;
    itemStore.setState({ queues: list as Queue[] });
    toast(t('{name} saved', { name: sent.name }), { kind: 'success', ms: 1800 });
  };
  const remove = async () => {
    const list = await toastOnError(commands.deleteQueue(copy.id), t('Could not delete the queue'));
    if (list === undefined) return;
    itemStore.setState({ queues: list as Queue[] });
    store.getState().deleted(list as Queue[]);
  };

  return (
    <footer className="scheduler__footer">
      {stored?.running ? (
        <button type="button" className="button" onClick={() => void toastOnError(commands.stopQueue(copy.id))}>{t('Stop')}</button>
      ) : (
        <button type="button" className="button" disabled={isNew}
          onClick={() => void toastOnError(commands.startQueue(copy.id))}>{t('Run now')}</button>
      )}
      {!isNew && !stored.builtin ? (
        <button type="button" className="button button--danger" onClick={() => void remove()}>{t('Delete queue')}</button>
      ) : null}
      <span className="scheduler__space" />
      <button type="button" className="button" disabled={!dirty || isNew} onClick={() => store.getState().revert(queues)}>{t('Revert')}</button>
      <button type="button" className="button button--primary" disabled={(!dirty && !isNew) || problem !== null}
        data-tip={problem ?? undefined} onClick={() => void save()}>
        {isNew ? t('Create queue') : t('Save schedule')}
      </button>
    </footer>
  );
}
