// The details pane under the download list: the selected download's connections (or peers), speed
// and facts, polled while the pane is open and the download not completed. Its top edge sets its
// height.

import { useRef, type PointerEvent } from 'react';
import { Icon } from '../../assets/icons/Icon';
import type { DownloadItem, ItemDetails, JobProgress } from '../../shell/records/generated';
import { useItem, useItemStore, useProgress } from '../../shell/stores/item_store';
import { uiStore, useUiStore } from '../../shell/stores/ui_store';
import { describeStatus, formatEta, formatSpeed, t } from '../../texts';
import { IsolatedText } from '../../shell/IsolatedText';
import { ConnectionLanes, Figure, PeerLanes, PieceMap, SegmentMap, SpeedChart, mapLabel } from '../../windows/details/DetailsParts';
import { useItemDetails } from '../../windows/details/details_polling';
import { activeSegments } from '../../windows/details/lanes';
import { mean, peak } from '../../windows/details/figures';
import { itemActions } from '../actions/item_actions';
import { InfoTab } from './InfoTab';
import { shownIds } from '../list/list_model';
import { draggedPaneHeight } from './pane_height';
import { usePaneSamples } from './speed_ring';
import './details_pane.css';

const PANE_PEERS = 24;
type Tab = 'connections' | 'speed' | 'info';

function ConnectionsTab({ item, details, completed }: { item: DownloadItem; details: ItemDetails | null; completed: boolean }) {
  if (completed) return <p className="pane-note">{t('Download complete — no open connections.')}</p>;
  if (!details) return <p className="pane-note">{t('Loading…')}</p>;
  const torrent = item.kind === 'torrent';
  return (
    <div className="pane-connections">
      <div className="details-map-row">
        {torrent ? <PieceMap torrent={details.torrent} /> : <SegmentMap item={item} segments={details.segments} />}
        <span className="details-map-row__count">{mapLabel(item, details.segments, details.torrent)}</span>
      </div>
      {torrent ? <PeerLanes torrent={details.torrent} max={PANE_PEERS} /> : <ConnectionLanes item={item} segments={details.segments} />}
    </div>
  );
}

function SpeedTab({ samples, live }: { samples: readonly number[]; live: JobProgress | undefined }) {
  const speed = live?.speed ?? 0;
  return (
    <div className="pane-speed">
      <SpeedChart samples={samples} live={speed} height={140} />
      <div className="pane-speed__figures">
        <Figure label={t('Now')} value={formatSpeed(speed)} />
        <Figure label={t('Average')} value={formatSpeed(mean(samples))} />
        <Figure label={t('Peak')} value={formatSpeed(peak(samples))} />
        <Figure label={t('Time left')} value={formatEta(live?.etaSecs)} />
      </div>
    </div>
  );
}

function HeightHandle({ height }: { height: number }) {
  const start = useRef<{ y: number; height: number } | null>(null);
  const down = (e: PointerEvent<HTMLDivElement>) => {
    if (e.button !== 0) return;
    e.preventDefault();
    e.currentTarget.setPointerCapture(e.pointerId);
    start.current = { y: e.clientY, height };
    document.documentElement.dataset.resizing = 'pane';
  };
  const move = (e: PointerEvent<HTMLDivElement>) => {
    if (!start.current) return;
    uiStore.getState().setBottom({ bottomHeight: draggedPaneHeight(start.current.height, e.clientY - start.current.y, window.innerHeight) });
  };
  const up = () => {
    start.current = null;
    delete document.documentElement.dataset.resizing;
  };
  return <div className="details-pane__handle" role="separator" aria-orientation="horizontal" aria-label={t('Resize the details pane')}
    onPointerDown={down} onPointerMove={move} onPointerUp={up} onPointerCancel={up} />;
}

function Pane({ item, height }: { item: DownloadItem; height: number }) {
  const live = useProgress(item.id);
  const tab = useUiStore((s) => s.bottomTab) as Tab;
  const completed = describeStatus(item, live).status === 'completed';
  const details = useItemDetails(item.id, !completed);
  const samples = usePaneSamples(item.id, details, live);
  const torrent = item.kind === 'torrent';
  const tabs: [Tab, string][] = [['connections', torrent ? t('Peers') : t('Connections')], ['speed', t('Speed')], ['info', t('Info')]];
  let badge: string | null = null;
  if (torrent) badge = `${t('Peers')} ${details?.torrent?.peers.length ?? 0}`;
  else if (details?.segments.length) badge = t('{count} conn', { count: activeSegments(details.segments).length });
  return (
    <section className="details-pane" data-region="details-pane" data-item={item.id} style={{ height }} aria-label={t('Details')}>
      <HeightHandle height={height} />
      <header className="details-pane__head">
        <div className="details-pane__tabs" role="tablist">
          {tabs.map(([key, label]) => (
            <button key={key} type="button" role="tab" aria-selected={tab === key} className="details-pane__tab"
              onClick={() => uiStore.getState().setBottom({ bottomTab: key })}>{label}</button>
          ))}
        </div>
        <span className="details-pane__name" data-tip={item.fileName}><IsolatedText text={item.fileName} /></span>
        {badge ? <span className="pill details-pane__badge">{badge}</span> : null}
        <button type="button" className="icon-button" aria-label={t('Open details window')} data-tip={t('Open details window')}
          onClick={() => void itemActions.details(item.id)}>
          <Icon name="window" size={14} />
        </button>
        <button type="button" className="icon-button" aria-label={t('Hide pane')} data-tip={t('Hide pane')}
          onClick={() => uiStore.getState().setBottom({ bottomOpen: false })}>
          <Icon name="chevron-down" size={14} />
        </button>
      </header>
      <div className="details-pane__body" role="tabpanel">
        {tab === 'speed' ? <SpeedTab samples={samples} live={live} />
          : tab === 'info' ? <InfoTab item={item} live={live} />
          : <ConnectionsTab item={item} details={details} completed={completed} />}
      </div>
    </section>
  );
}

// The download the pane is for: the last selected one the list shows. One that left the view (it
// finished under "Active", a search hides it) is not shown; the pane follows the selection that is.
function paneItemId(selection: readonly string[], shown: readonly string[]): string {
  if (selection.length === 0) return '';
  const visible = new Set(shown);
  for (let n = selection.length - 1; n >= 0; n--) if (visible.has(selection[n]!)) return selection[n]!;
  return '';
}

// The pane at its height, for the last selected download in view (0 or no such download hides it).
export function DetailsPane({ height }: { height: number }) {
  const chip = useUiStore((s) => s.filter);
  const id = useItemStore((s) => paneItemId(s.selection, s.selection.length === 0 ? [] : shownIds(s, chip)));
  const item = useItem(id);
  if (height <= 0 || !item) return null;
  return <Pane item={item} height={height} />;
}

