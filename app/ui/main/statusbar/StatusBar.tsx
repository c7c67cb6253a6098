// The status bar along the bottom of the main sheet: total speed, active and queued counts, the
// running queues, the next scheduled start, the speed limiter, free space, the browser connection
// and the details pane's toggle. Counts follow the item map, not progress ticks.

import { useEffect, useState } from 'react';
import { useStore } from 'zustand';
import { Icon } from '../../assets/icons/Icon';
import * as commands from '../../shell/bridge/commands';
import { SpeedSplit } from '../../shell/speed';
import { useSpeed, useSpeedSampler } from '../../shell/speed/speed_hooks';
import { uiStore, useUiStore } from '../../shell/stores/ui_store';
import { useItemList, useItemStore } from '../../shell/stores/item_store';
import { formatSize, formatSpeed, markText, t, translatedName } from '../../texts';
import { itemActions } from '../actions/item_actions';
import { Bold } from './Bold';
import { countsOf } from '../sidebar/sidebar_model';
import './status_bar.css';
import { createStatusPollStore, nextStart, startStatusPoll } from './status_poll';

function Speed() {
  useSpeedSampler();
  const relay = useSpeed((s) => s.relay);
  const sessions = useSpeed((s) => s.sessions);
  // The sum of the speeds the rows show, not the smoothed figure, which lags behind them for
  // seconds. The text, not the figure: it changes less often.
  const shown = useSpeed((s) => (s.relay ? '' : s.raw.combined ? formatSpeed(s.raw.combined) : '0 B/s'));
  if (relay) {
    return (
      <span className="status-bar__cell" data-tip={t('PC + phone internet speed ({count} Relay sessions)', { count: sessions })}>
        <Icon name="bolt" size={13} /> <SpeedSplit />
      </span>
    );
  }
  return (
    <span className="status-bar__cell" data-status="speed" data-tip={t('Total download speed')}>
      <Icon name="arrow-down" size={13} /> <b className="status-bar__text">{shown}</b>
    </span>
  );
}

function usePoll() {
  const [store] = useState(createStatusPollStore);
  const folder = useItemStore((s) => s.settings?.downloads?.defaultDir ?? '');
  const queues = useItemStore((s) => s.queues);
  useEffect(() => startStatusPoll(store, folder, commands), [store, folder, queues]);
  return { store, folder };
}

export function StatusBar() {
  const { store, folder } = usePoll();
  const free = useStore(store, (s) => s.freeSpace);
  const runs = useStore(store, (s) => s.nextRuns);
  const connected = useStore(store, (s) => s.connected);
  const active = useItemStore((s) => countsOf(s.items).active - countsOf(s.items).queued);
  const queued = useItemStore((s) => countsOf(s.items).queued);
  const queues = useItemStore((s) => s.queues);
  const running = useItemList((s) => s.queues.filter((q) => q.running).map((q) => translatedName(q.name)));
  const limiterOn = useItemStore((s) => s.settings?.downloads?.speedLimiterEnabled === true);
  const limit = useItemStore((s) => Number(s.settings?.downloads?.speedLimit ?? 0));
  const bottomOpen = useUiStore((s) => s.bottomOpen);
  const next = nextStart(runs, queues);
  const paneLabel = bottomOpen ? t('Hide details pane') : t('Show details pane');
  return (
    <footer className="status-bar" data-region="status-bar">
      <Speed />
      <span className="status-bar__cell" data-status="counts">
        <span className="status-bar__text"><Bold text={markText('{active} active · {queued} queued')} values={{ active, queued }} /></span>
      </span>
      {running.length > 0 ? (
        <span className="status-bar__cell" data-status="running">
          <Icon name="queue" size={13} /> <span className="status-bar__text">{t('{queues} running', { queues: running.join(', ') })}</span>
        </span>
      ) : null}
      {next ? (
        <span className="status-bar__cell" data-status="next" data-tip={t('Next scheduled start')}>
          <Icon name="clock" size={13} /> <span className="status-bar__text"><Bold text={markText('{queue} at {time}')} values={{ queue: next.queue, time: next.time }} bold={['time']} /></span>
        </span>
      ) : null}
      <span className="status-bar__space" />
      <button type="button" className="status-bar__button" data-status="limiter" data-tip={t('Toggle speed limiter')} data-kbd="Ctrl+L"
        aria-pressed={limiterOn} onClick={() => void itemActions.toggleLimiter()}>
        <Icon name="gauge" size={13} /> <span className="status-bar__text">{limiterOn ? t('Limit {value}', { value: `${formatSize(limit)}/s` }) : t('Off')}</span>
      </button>
      {free !== null ? (
        <span className="status-bar__cell" data-status="free" data-tip={folder}>
          <Icon name="hard-drive" size={13} /> <span className="status-bar__text">{t('{size} free', { size: formatSize(free) })}</span>
        </span>
      ) : null}
      <button type="button" className={`status-bar__button status-bar__browser${connected ? '' : ' status-bar__browser--warn'}`}
        data-status="browser" onClick={() => uiStore.getState().openSheet({ kind: 'settings', section: 'browser' })}>
        <Icon name={connected ? 'shield' : 'warning'} size={13} /> <span className="status-bar__text">{connected ? t('Browser connected') : t('Browser not connected')}</span>
      </button>
      <button type="button" className="status-bar__button" aria-label={paneLabel} data-tip={paneLabel}
        onClick={() => uiStore.getState().setBottom({ bottomOpen: !bottomOpen })}>
        <Icon name={bottomOpen ? 'chevron-down' : 'chevron-up'} size={13} />
      </button>
    </footer>
  );
}
