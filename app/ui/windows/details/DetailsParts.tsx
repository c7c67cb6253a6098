// The pieces both details views draw: the segment map, the piece map, the connection and peer
// lanes and the speed chart.

import { useId } from 'react';
import type { ConnectionRow, DownloadItem, TorrentLive } from '../../shell/records/generated';
import { formatSpeed, t, NO_VALUE } from '../../texts';
import { countsMediaSegments, mapLength, pieceOpacity, pieceRuns, segmentMap } from './file_map';
import { connectionLanes, peerLanes } from './lanes';
import { CHART_HEIGHT, CHART_WIDTH, chartShape } from './speed_chart';
import './details_parts.css';

export function SegmentMap({ item, segments }: { item: DownloadItem; segments: readonly ConnectionRow[] }) {
  const parts = segmentMap(segments, mapLength(item.kind, item.size, segments));
  return (
    <div className="file-map" role="img" aria-label={t('{count} segments', { count: segments.length })}>
      {parts.map((part, index) => (
        <span key={index} className={`file-map__segment${part.active ? ' file-map__segment--active' : ''}`}
          style={{ left: `${part.left * 100}%`, width: `${part.width * 100}%`, ['--segment' as string]: `var(${part.colour})` }}>
          <span className="file-map__fill" style={{ width: `${part.fill * 100}%` }} />
        </span>
      ))}
    </div>
  );
}

export function PieceMap({ torrent }: { torrent: TorrentLive | null }) {
  const pieces = torrent?.pieces ?? null;
  const map = pieces?.map ?? [];
  const label = pieces ? t('Pieces {done} / {total}', { done: pieces.done, total: pieces.total }) : NO_VALUE;
  return (
    <div className="file-map file-map--pieces" role="img" aria-label={label}>
      {pieceRuns(map).filter((run) => run.value > 0).map((run) => (
        <span key={run.start} className="file-map__run"
          style={{ left: `${(run.start / map.length) * 100}%`, width: `${(run.count / map.length) * 100}%`, opacity: pieceOpacity(run.value) }} />
      ))}
    </div>
  );
}

// The label beside the map: "{count} segments", or the pieces ("—" without piece data).
export function mapLabel(item: DownloadItem, segments: readonly ConnectionRow[], torrent: TorrentLive | null): string {
  if (item.kind !== 'torrent') return t('{count} segments', { count: segments.length });
  const pieces = torrent?.pieces;
  return pieces ? t('Pieces {done} / {total}', { done: pieces.done, total: pieces.total }) : NO_VALUE;
}

export function ConnectionLanes({ item, segments, max }: { item: DownloadItem; segments: readonly ConnectionRow[]; max?: number }) {
  const { lanes, more } = connectionLanes(segments, countsMediaSegments(item.kind), max);
  if (lanes.length === 0) return <p className="lanes__empty">{t('No active connections.')}</p>;
  return (
    <div className="lanes">
      <ol className="lanes__list" aria-label={t('Connections')}>
        {lanes.map((lane) => (
          <li key={lane.number} className="lane">
            <span className="lane__number">{lane.number}</span>
            <span className="lane__track"><span className="lane__fill" style={{ width: `${lane.fill * 100}%` }} /><span className="lane__head" style={{ left: `${lane.fill * 100}%` }} /></span>
            <span className="lane__range">{lane.range}</span>
            {lane.speed === null ? null : <span className="lane__speed">{formatSpeed(lane.speed)}</span>}
          </li>
        ))}
      </ol>
      {more > 0 ? <p className="lanes__more">{t('+ {count} more connections', { count: more })}</p> : null}
    </div>
  );
}

export function PeerLanes({ torrent, max }: { torrent: TorrentLive | null; max: number }) {
  const { lanes } = peerLanes(torrent?.peers ?? [], max);
  if (lanes.length === 0) return <p className="lanes__empty">{t('No peers connected yet.')}</p>;
  return (
    <ol className="lanes__list" aria-label={t('Peers')}>
      {lanes.map((lane) => (
        <li key={lane.number} className="lane">
          <span className="lane__number">{lane.number}</span>
          <span className="lane__track"><span className="lane__fill" style={{ width: `${lane.fill * 100}%` }} /></span>
          <span className="lane__range" data-tip={lane.tip}>{lane.name}</span>
          <span className="lane__speed">{formatSpeed(lane.speed)}</span>
        </li>
      ))}
    </ol>
  );
}

/** The chart at `height` px, or at the height its container's style gives it. */
export function SpeedChart({ samples, live, height }: { samples: readonly number[]; live: number; height?: number }) {
  const shape = chartShape(samples);
  const gradient = useId();
  return (
    <div className="speed-chart" style={height === undefined ? undefined : { height }}>
      <svg viewBox={`0 0 ${CHART_WIDTH} ${CHART_HEIGHT}`} preserveAspectRatio="none" role="img"
        aria-label={t('Current speed {speed}', { speed: formatSpeed(live) })} data-samples={samples.length}>
        <defs>
          <linearGradient id={gradient} x1="0" y1="0" x2="0" y2="1">
            <stop offset="0%" stopColor="var(--chart-line)" stopOpacity="0.35" />
            <stop offset="100%" stopColor="var(--chart-line)" stopOpacity="0" />
          </linearGradient>
        </defs>
        {shape.grid.map((line) => <line key={line.y} className="speed-chart__grid" x1="0" x2={CHART_WIDTH} y1={line.y} y2={line.y} />)}
        <path className="speed-chart__area" d={shape.area} fill={`url(#${gradient})`} />
        <path className="speed-chart__line" d={shape.line} vectorEffect="non-scaling-stroke" />
      </svg>
      <span className="speed-chart__dot" style={{ left: `${(shape.last.x / CHART_WIDTH) * 100}%`, top: `${(shape.last.y / CHART_HEIGHT) * 100}%` }} aria-hidden="true" />
      <ol className="speed-chart__labels" aria-hidden="true">
        {shape.grid.map((line) => <li key={line.y} style={{ top: `${(line.y / CHART_HEIGHT) * 100}%` }}>{line.label}</li>)}
      </ol>
    </div>
  );
}

export function Figure({ label, value }: { label: string; value: string }) {
  return (
    <div className="figure">
      <span className="figure__label">{label}</span>
      <span className="figure__value">{value}</span>
    </div>
  );
}
