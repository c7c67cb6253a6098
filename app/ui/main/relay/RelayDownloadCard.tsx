// One relay download: its state and percent, the stage track, the written bar, what the phone
// and this PC did, the contribution bar, its notes, the time saved, the counters, where the time
// went, and the chunk map.

import { memo, useRef } from 'react';
import { Icon } from '../../assets/icons/Icon';
import {
  ContributionBar, relayContribution, speedValueText, TimeSavedBox, useSpeed, type RelayAccounting, type RelayDownload,
} from '../../shell/speed';
import { sameFields } from '../../shell/same_fields';
import { formatDuration, formatSize, formatSpeed, markText, t } from '../../texts';
import { ChunkMap } from './ChunkMap';
import { reasonText, STAGES } from './relay_labels';
import { Row } from './RelayRows';
import { useNearView } from './use_near_view';
import { downloadPercent, pcRow, phoneRow, stageMarks, type WorkerRow } from './relay_model';

const STATE_ICON: Readonly<Record<string, string>> = {
  completed: 'check-circle',
  failed: 'x-circle',
  paused: 'status-paused',
  verifying: 'shield',
  assembling: 'status-merging',
};

// The card's parts are memoised on plain values: a poll gives every download a new record, and
// only the parts whose values moved are drawn again.

const Head = memo(function Head({ state, name, percent }: { state: string; name: string; percent: number }) {
  return (
    <header className="relay-download__head">
      <span key={state} className="relay-download__icon" data-state={state}>
        <Icon name={STATE_ICON[state] ?? 'status-downloading'} size={18} />
      </span>
      <span className="relay-download__name" data-tip={name}>{name}</span>
      <strong className="relay-download__percent">{percent}%</strong>
    </header>
  );
});

const StageTrack = memo(function StageTrack({ state }: { state: string }) {
  const marks = stageMarks(state);
  return (
    <ol className={`relay-stages${state === 'failed' ? ' relay-stages--failed' : ''}${state === 'completed' ? ' relay-stages--completed' : ''}`}>
      {STAGES.map((stage, i) => (
        <li key={stage.state} className={`relay-stage relay-stage--${marks[i]}`} data-stage={stage.state} data-mark={marks[i]}>
          <span className="relay-stage__dot">{marks[i] === 'done' ? <Icon name="check" size={10} /> : null}</span>
          <span className="relay-stage__label">{t(stage.label)}</span>
        </li>
      ))}
    </ol>
  );
});

/** A bar's fill from 0 to 1. */
const BarFill = memo(function BarFill({ share }: { share: number }) {
  return <span style={{ transform: `scaleX(${share})` }} />;
});

// The phone's smoothed speed is read here alone: the sampler's ticks draw this text again, not
// the card.
function SmoothedPhoneSpeed() {
  return <>{speedValueText(useSpeed((s) => s.phone), true)}</>;
}

interface WorkerProps {
  name: string;
  work: WorkerRow;
  /** Its speed, or `smoothed` for the phone's smoothed speed. */
  speed: number | null | 'smoothed';
}

const Worker = memo(function Worker({ name, work, speed }: WorkerProps) {
  return (
    <div className="relay-worker" data-worker="">
      <div className="relay-worker__line">
        <span className="relay-worker__name">{name}</span>
        <span className="relay-worker__figures">
          {work.assigned === null ? t('No work assigned') : `${formatSize(work.done)} / ${formatSize(work.assigned)}`}
          {' · '}
          {speed === 'smoothed' ? <SmoothedPhoneSpeed /> : speedValueText(speed, true)}
        </span>
      </div>
      <div className="relay-bar relay-bar--thin"><BarFill share={work.share} /></div>
    </div>
  );
}, (before, now) => before.name === now.name && before.speed === now.speed && sameFields(before.work, now.work));

const Counters = memo(function Counters({ a }: { a: RelayAccounting | null | undefined }) {
  if (!a) return null;
  const retries = [
    a.stalls ? t('{count} stalls', { count: a.stalls }) : '',
    a.urlRefreshes ? t('{count} link refreshes', { count: a.urlRefreshes }) : '',
  ].filter(Boolean);
  const duplicate = a.duplicateBytes ?? 0;
  return (
    <ul className="relay-counters">
      <li>{t('Phone chunks')} <b>{a.phoneChunks ?? 0}</b></li>
      <li>{t('Duplicate bytes')} <b className={duplicate > 0 ? 'relay-text--bad' : 'relay-text--ok'}>{formatSize(duplicate)}</b></li>
      <li>{t('Handed back')} <b>{a.reassigned ?? 0}</b></li>
      <li>{t('Partly used')} <b>{a.rejectedChunks ?? 0}</b></li>
      <li>{t('Phone retries')} <b>{a.phoneRetries ?? 0}</b>{retries.map((text) => ` · ${text}`).join('')}</li>
      {(a.verifyFailures ?? 0) > 0 ? <li className="relay-text--bad">{t('Integrity failures')} <b>{a.verifyFailures}</b></li> : null}
    </ul>
  );
}, (before, now) => sameFields(before.a, now.a));

const TIMING_ROWS: readonly { key: string; label: string }[] = [
  { key: 'pcActiveMs', label: markText('PC receiving') },
  { key: 'waitingForPhoneMs', label: markText('Waiting only for the phone') },
  { key: 'queueMs', label: markText('Phone queue') },
  { key: 'phoneDownloadMs', label: markText('Phone downloading') },
  { key: 'discoverMs', label: markText('Staged → found over USB') },
  { key: 'usbMs', label: markText('USB read') },
  { key: 'verifyMs', label: markText('Verification') },
  { key: 'writeMs', label: markText('Disk write') },
];

const durationOf = (ms: unknown): string =>
  (typeof ms === 'number' && Number.isFinite(ms) ? formatDuration(ms / 1000) : '—');

function Timing({ d }: { d: RelayDownload }) {
  const timing = d.timing;
  if (!timing) return null;
  const usbMs = timing.usbMs ?? 0;
  const releases = (d.releases ?? []).filter((r): r is string => typeof r === 'string');
  return (
    <details className="relay-timing">
      <summary>{t('Where the time went')}</summary>
      <dl className="relay-rows">
        <Row name={t('Elapsed')} value={durationOf(d.elapsedMs)} />
        {TIMING_ROWS.map((row) => (
          <Row key={row.key} name={t(row.label)} value={durationOf(timing[row.key]) +
            (row.key === 'usbMs' && usbMs > 0 ? ` · ${formatSpeed(((timing.usbBytes ?? 0) / usbMs) * 1000)}` : '')} />
        ))}
        {releases.length > 0 ? <Row name={t('Handed back')} value={releases.slice(-3).join(' · ')} /> : null}
      </dl>
    </details>
  );
}

const CardBody = memo(function CardBody({ download: d }: { download: RelayDownload }) {
  const downloading = d.state === 'downloading';
  const percent = downloadPercent(d);
  return (
    <>
      <Head state={d.state} name={d.fileName ?? ''} percent={percent} />
      <StageTrack state={d.state} />
      <div className="relay-bar relay-bar--large"><BarFill share={percent / 100} /></div>
      <p className="relay-download__written">
        {formatSize(d.committedBytes ?? 0)} / {formatSize(d.totalSize ?? 0)} {t('written on this PC')}
      </p>
      <Worker name={t('Phone')} work={phoneRow(d)} speed={downloading ? 'smoothed' : null} />
      <Worker name={t('This PC')} work={pcRow(d)} speed={downloading ? (d.speeds?.pc ?? null) : null} />
      <ContributionBar contribution={relayContribution([d])} />
      {d.error ? <p className="relay-note relay-note--bad">{d.error}</p>
        : d.phoneIdle ? <p className="relay-note relay-note--muted">{t('Phone idle')}: {reasonText(d.phoneIdle)}</p> : null}
      {d.state === 'completed' ? <TimeSavedBox record={d.timeSaved} /> : null}
      <Counters a={d.accounting} />
      <Timing d={d} />
      <ChunkMap download={d} />
    </>
  );
});

// A card is drawn again for a new record of its download while it is in or near the pane's
// view; one scrolled far away keeps the record it last drew until it comes near again. The
// pane's other updates (the sampler's ticks) leave it as it is.
export const RelayDownloadCard = memo(function RelayDownloadCard({ download }: { download: RelayDownload }) {
  const card = useRef<HTMLElement>(null);
  const near = useNearView(card);
  const drawn = useRef(download);
  if (near) drawn.current = download;
  const d = drawn.current;
  return (
    <article ref={card} className={`relay-card relay-download relay-download--${d.state}`} data-relay-download={d.id} data-key={d.id}
      data-state={d.state}>
      <CardBody download={d} />
    </article>
  );
});
