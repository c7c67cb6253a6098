// The details window (route `details/<id>`) and its simple form, the progress window (route
// `progress/<id>`): one download's map, connections or peers, speed and figures, polled every
// 500 ms, with pin, speed limit, cancel, folder and the primary action.

import { useState } from 'react';
import { Icon } from '../assets/icons/Icon';
import { clipboardWrite } from '../shell/clipboard';
import { now } from '../shell/clock';
import { deleteItems, openItem, pauseItems, revealItem, startItems } from '../shell/bridge/commands';
import { WindowFrame } from '../shell/frame/WindowFrame';
import type { DownloadItem, ItemDetails, JobProgress } from '../shell/records/generated';
import { RelayItemSection, useRelayItemSplit, useRelayPolling } from '../shell/speed';
import { useItem, useProgress } from '../shell/stores/item_store';
import { toastOnError } from '../shell/stores/toast_store';
import type { ViewProps } from '../shell/views';
import { close, setAlwaysOnTop } from '../shell/window_controls';
import {
  canPause, describeStatus, formatDate, formatEta, formatPercent, formatSize, formatSpeed, isolate, itemProgress, sectionText, t, NO_VALUE,
} from '../texts';
import { IsolatedText } from '../shell/IsolatedText';
import { ConnectionLanes, Figure, PeerLanes, PieceMap, SegmentMap, SpeedChart, mapLabel } from './details/DetailsParts';
import { useItemDetails } from './details/details_polling';
import { detailsTitle, mean, peak, runningConnections, windowSamples, WINDOW_SAMPLES } from './details/figures';
import { ItemTile } from '../shell/ItemTile';
import { SpeedLimitRow } from './details/SpeedLimitRow';
import './details/details.css';

const WINDOW_LANES = 12;

const foldedKey = (simple: boolean) => `vandu.details.folded.${simple ? 'progress' : 'details'}`;

function readFolded(key: string): boolean {
  try {
    return window.localStorage.getItem(key) === '1';
  } catch {
    return false;
  }
}

function useFolded(simple: boolean): [boolean, () => void] {
  const key = foldedKey(simple);
  const [folded, setFolded] = useState(() => readFolded(key));
  const toggle = () => {
    const next = !folded;
    setFolded(next);
    try {
      window.localStorage.setItem(key, next ? '1' : '0');
    } catch {
      // A refused storage keeps the state for this window only.
    }
  };
  return [folded, toggle];
}

function PinButton() {
  const [pinned, setPinned] = useState(false);
  const label = pinned ? t('Unpin from top') : t('Keep on top');
  return (
    <button type="button" className={`window-button${pinned ? ' window-button--pressed' : ''}`} aria-label={label} data-tip={label}
      aria-pressed={pinned} onClick={() => {
        setPinned(!pinned);
        void setAlwaysOnTop(!pinned);
      }}>
      <Icon name="pin" size={14} />
    </button>
  );
}

function Hero({ item, live }: { item: DownloadItem; live: JobProgress | undefined }) {
  const status = describeStatus(item, live);
  const address = item.finalUrl || item.url;
  const section = item.media?.section;
  return (
    <section className="details-hero">
      <ItemTile item={item} base="item-tile" />
      <div className="details-hero__text">
        <h2 className="details-hero__name" dir="auto" data-tip={item.fileName}><IsolatedText text={item.fileName} /></h2>
        <div className="details-hero__address">
          <span className="details-hero__url" dir="ltr">{address}</span>
          <button type="button" className="icon-button" aria-label={t('Copy address')} data-tip={t('Copy address')}
            onClick={() => void clipboardWrite(item.url)}>
            <Icon name="copy" size={13} />
          </button>
        </div>
        <div className="details-hero__badges">
          <span className={`status-badge tone-${status.tone}`} data-status={status.status} data-tip={status.detail}>
            {status.status === 'downloading' ? <span className="status-badge__live" aria-hidden="true" /> : <Icon name={status.icon} size={12} />}
            {status.label}
          </span>
          {section ? <span className="pill">{t('Part {range}', { range: isolate(sectionText(section.start, section.end)) })}</span> : null}
          {item.resumable === false ? null : <span className="pill pill--resumable">{t('Resumable')}</span>}
        </div>
      </div>
    </section>
  );
}

function Meter({ item, live, details, speed }: { item: DownloadItem; live: JobProgress | undefined; details: ItemDetails | null; speed: number }) {
  const p = itemProgress(item, live);
  const status = describeStatus(item, live);
  const segments = details?.segments ?? [];
  const torrent = item.kind === 'torrent';
  const completed = status.status === 'completed';
  const percent = p.pct === null ? NO_VALUE : formatPercent(p.pct);
  const peers = details?.torrent?.peers.length ?? live?.connections ?? 0;
  return (
    <section className="details-meter">
      <div className="details-meter__top">
        <span className="details-meter__percent">{percent}</span>
        <span className="details-meter__size">{t('{done} of {total}', { done: formatSize(p.done), total: formatSize(p.total) })}</span>
      </div>
      <div className="details-meter__figures">
        <Figure label={t('Speed')} value={formatSpeed(speed)} />
        <Figure label={t('Time left')} value={status.status === 'downloading' ? formatEta(live?.etaSecs) : NO_VALUE} />
        {/* A finished download has no connections to count: when it finished instead. */}
        {completed ? <Figure label={t('Finished')} value={formatDate(item.finishedAt, now())} />
          : torrent ? <Figure label={t('Peers')} value={String(peers)} />
          : <Figure label={t('Connections')} value={`${runningConnections(segments)} / ${item.connections}`} />}
      </div>
      <div className={`meter-bar tone-${status.tone}`} role="progressbar" aria-label={t('Progress')} aria-valuemin={0} aria-valuemax={100}
        aria-valuenow={Math.round(p.pct ?? 0)}>
        <span className="meter-bar__fill" style={{ transform: `scaleX(${(p.pct ?? 0) / 100})` }} />
      </div>
      {completed ? null : (
        <div className="details-map-row">
          <span className="details-map-row__label">{t('File map')}</span>
          {torrent ? <PieceMap torrent={details?.torrent ?? null} /> : <SegmentMap item={item} segments={segments} />}
          <span className="details-map-row__count">{mapLabel(item, segments, details?.torrent ?? null)}</span>
        </div>
      )}
      {status.status === 'failed' && item.error ? <p className="banner banner--danger" role="alert">{item.error}</p> : null}
    </section>
  );
}

function Lower({ item, live, details, simple }: { item: DownloadItem; live: JobProgress | undefined; details: ItemDetails | null; simple: boolean }) {
  const torrent = item.kind === 'torrent';
  const completed = describeStatus(item, live).status === 'completed';
  const history = details?.speedHistory ?? [];
  const liveSpeed = live?.speed ?? 0;
  const recent = history.slice(-WINDOW_SAMPLES);
  return (
    <div className="details-lower">
      <section className="details-lower__part">
        <h3 className="details-lower__heading">{torrent ? t('Peers') : t('Connections')}</h3>
        {completed ? <p className="lanes__empty">{t('Download complete.')}</p>
          : torrent ? <PeerLanes torrent={details?.torrent ?? null} max={WINDOW_LANES} />
          : <ConnectionLanes item={item} segments={details?.segments ?? []} max={WINDOW_LANES} />}
      </section>
      {simple ? null : (
        <section className="details-lower__part">
          <h3 className="details-lower__heading">{t('Speed')} <span className="details-lower__note">{t('last 60 s')}</span></h3>
          {/* 150 px high where the window has room, lower where it has not, so the figures below stay in view. */}
          <SpeedChart samples={windowSamples(history, liveSpeed)} live={liveSpeed} />
          <div className="details-meter__figures">
            <Figure label={t('Now')} value={formatSpeed(liveSpeed)} />
            <Figure label={t('Average')} value={formatSpeed(mean(recent))} />
            <Figure label={t('Peak')} value={formatSpeed(peak(recent))} />
          </div>
        </section>
      )}
    </div>
  );
}

function Footer({ item, live }: { item: DownloadItem; live: JobProgress | undefined }) {
  const [confirming, setConfirming] = useState(false);
  const status = describeStatus(item, live).status;
  const completed = status === 'completed';
  const primary = completed
    ? { label: t('Open'), run: () => toastOnError(openItem(item.id), t('Could not open the file')) }
    : canPause(status)
      ? { label: t('Pause'), run: () => toastOnError(pauseItems([item.id]), t('Could not pause')) }
      : { label: t('Resume'), run: () => toastOnError(startItems([item.id]), t('Could not resume')) };
  const cancel = async () => {
    if (!confirming) {
      setConfirming(true);
      return;
    }
    await toastOnError(deleteItems([item.id], true, false), t('Could not cancel'));
    void close();
  };
  return (
    <footer className="details-footer">
      <SpeedLimitRow item={item} />
      <div className="details-footer__buttons">
        {completed ? null : (
          <button type="button" className={`button${confirming ? ' button--danger' : ''}`} onClick={() => void cancel()}>
            {confirming ? t('Delete partial file') : t('Cancel')}
          </button>
        )}
        <button type="button" className="button" onClick={() => void toastOnError(revealItem(item.id), t('Could not open the folder'))}>
          <Icon name="folder-open" size={14} /> {t('Folder')}
        </button>
        <button type="button" className="button button--primary" onClick={() => void primary.run()}>{primary.label}</button>
      </div>
    </footer>
  );
}

function Details({ item, simple }: { item: DownloadItem; simple: boolean }) {
  const live = useProgress(item.id);
  const details = useItemDetails(item.id);
  const split = useRelayItemSplit(item.id);
  const [folded, toggleFold] = useFolded(simple);
  const status = describeStatus(item, live);
  const speed = split ? split.combined ?? 0 : live?.speed ?? 0;
  const lower = item.kind === 'torrent' ? t('Peers') : t('Connections');
  return (
    <WindowFrame kind="details" minimizable title={detailsTitle(item, live)} icon={status.icon} className={`details-window tone-${status.tone}`}
      actions={<PinButton />}>
      <div className="details-window__body" data-view={simple ? 'progress' : 'details'} data-status={status.status}>
        <Hero item={item} live={live} />
        <Meter item={item} live={live} details={details} speed={speed} />
        <RelayItemSection itemId={item.id} />
        <button type="button" className="details-fold" aria-expanded={!folded} onClick={toggleFold}>
          <Icon name={folded ? 'chevron-right' : 'chevron-down'} size={13} />
          {simple ? lower : `${lower} · ${t('Speed')}`}
        </button>
        {folded ? null : <Lower item={item} live={live} details={details} simple={simple} />}
      </div>
      <Footer item={item} live={live} />
    </WindowFrame>
  );
}

export default function DetailsWindow({ route }: ViewProps) {
  const id = route.name === 'details' || route.name === 'progress' ? route.id : '';
  const item = useItem(id);
  useRelayPolling(true);
  if (!item) {
    return (
      <WindowFrame kind="details" minimizable title={t('Download details')} className="details-window">
        <div className="details-gone" data-view={route.name}>
          <Icon name="info" size={22} />
          <p>{t('This download no longer exists.')}</p>
        </div>
      </WindowFrame>
    );
  }
  return <Details item={item} simple={route.name === 'progress'} />;
}
