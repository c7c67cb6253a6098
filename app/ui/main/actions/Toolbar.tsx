// The main window's toolbar: the download actions, the queue buttons, the scheduler and the site
// grabber, the speed limiter, the mini window and the search box. "Wide" buttons hide at 1180 px and less (the style sheet's rule);
// "compact" ones show only in compact view.

import { useShallow } from 'zustand/react/shallow';
import { quit, removeCompleted, startQueue, stopQueue } from '../../shell/bridge/commands';
import { itemStore, useItemStore } from '../../shell/stores/item_store';
import { toastOnError } from '../../shell/stores/toast_store';
import { uiStore } from '../../shell/stores/ui_store';
import { canPause, canResume, formatSize, t, translatedName } from '../../texts';
import { Icon } from '../icons';
import { censusOf } from '../item_census';
import { SearchBox } from '../list/SearchBox';
import { itemActions } from './item_actions';
import { openGrabberSheet, openModelWindow } from './open_views';
import { toolbarQueue } from './toolbar_queue';

type ButtonProps = {
  label: string;
  icon: string;
  run: () => void;
  disabled?: boolean;
  kbd?: string;
  tip?: string;
  wide?: boolean;
  primary?: boolean;
  pressed?: boolean;
};

function ToolButton({ label, icon, run, disabled, kbd, tip, wide, primary, pressed }: ButtonProps) {
  const className = ['tool', wide && 'tool--wide', primary && 'tool--primary', pressed && 'tool--pressed'].filter(Boolean).join(' ');
  return (
    <button type="button" className={className} onClick={run} disabled={disabled} data-tip={tip ?? label} data-kbd={kbd}
      aria-pressed={pressed === undefined ? undefined : pressed} aria-label={label}>
      <Icon name={icon} />
      <span className="tool__label">{label}</span>
    </button>
  );
}

const section = (settings: unknown, name: string) =>
  ((settings as Record<string, unknown> | null)?.[name] ?? {}) as Record<string, unknown>;

export function Toolbar() {
  const state = useItemStore(useShallow((s) => {
    const chosen = s.selection.map((id) => s.items[id]).filter((i) => i !== undefined);
    const queue = toolbarQueue(s.view, s.queues);
    return {
      canResume: chosen.some((i) => canResume(i.status) || i.status === 'queued'),
      canPause: chosen.some((i) => canPause(i.status)),
      selected: chosen.length > 0,
      anyCompleted: (censusOf(s.items).byStatus.get('completed')?.count ?? 0) > 0,
      queueId: queue?.id,
      queueName: queue ? translatedName(queue.name) : undefined,
      queueRunning: queue?.running ?? false,
      limiterOn: section(s.settings, 'downloads').speedLimiterEnabled === true,
      limit: Number(section(s.settings, 'downloads').speedLimit ?? 0),
      compactView: section(s.settings, 'appearance').compactView === true,
      quitShown: section(s.settings, 'general').hideTrayIcon === true,
    };
  }));
  const selection = () => itemStore.getState().selection;
  const { queueId, queueName } = state;
  return (
    <div className="toolbar" role="toolbar" aria-label={t('Download actions')} data-drag-region="">
      <ToolButton label={t('Add URL')} icon="plus" primary tip={t('Add a download address')} kbd="Ctrl+N" run={() => void itemActions.openAddUrl()} />
      <ToolButton label={t('Resume')} icon="play" kbd="Space" disabled={!state.canResume} run={() => void itemActions.resume(selection())} />
      <ToolButton label={t('Pause')} icon="pause" kbd="Space" disabled={!state.canPause} run={() => void itemActions.pause(selection())} />
      <ToolButton label={t('Stop all')} icon="stop" run={() => void itemActions.pauseAll()} />
      <ToolButton label={t('Delete')} icon="trash" kbd="Del" disabled={!state.selected} run={() => void itemActions.requestDelete(selection())} />
      <ToolButton label={t('Remove completed from the list')} icon="broom" disabled={!state.anyCompleted}
        run={() => void toastOnError(removeCompleted(), t('Could not remove completed downloads'))} />
      <span className="toolbar__gap" />
      <ToolButton label={queueName ? t('Start {name}', { name: queueName }) : t('Start queue')} icon="queue-start"
        disabled={queueId === undefined || state.queueRunning} run={() => queueId && void toastOnError(startQueue(queueId))} />
      <ToolButton label={queueName ? t('Stop {name}', { name: queueName }) : t('Stop queue')} icon="queue-stop"
        disabled={queueId === undefined || !state.queueRunning} run={() => queueId && void toastOnError(stopQueue(queueId))} />
      <ToolButton label={t('Scheduler')} icon="clock"
        run={() => uiStore.getState().openSheet(queueId ? { kind: 'scheduler', queueId } : { kind: 'scheduler' })} />
      <ToolButton label={t('Site grabber')} icon="grabber" run={() => openGrabberSheet()} />
      <ToolButton label={t('Batch download')} icon="list" wide run={() => uiStore.getState().openDialog({ kind: 'batch' })} />
      {state.compactView ? <ToolButton label={t('Download a model from Hugging Face')} icon="model" run={openModelWindow} /> : null}
      <ToolButton label={state.limiterOn ? t('Speed limiter on · {limit}', { limit: `${formatSize(state.limit)}/s` }) : t('Speed limiter off')}
        icon="gauge" wide kbd="Ctrl+L" pressed={state.limiterOn} run={() => void itemActions.toggleLimiter()} />
      <ToolButton label={t('Mini window')} icon="window" wide kbd="Ctrl+Shift+M" run={() => void itemActions.toggleMini()} />
      <SearchBox />
      {state.quitShown ? <ToolButton label={t('Quit Vandu')} icon="power" run={() => void toastOnError(quit())} /> : null}
      {state.compactView
        ? <ToolButton label={t('Settings')} icon="settings" kbd="Ctrl ," run={() => uiStore.getState().openSheet({ kind: 'settings' })} />
        : null}
    </div>
  );
}
