// A relay download's chunk map: one cell per chunk, coloured by state and worker and filled by
// its progress, with its tooltip; and the legend with the count of each shown state.

import { memo, type CSSProperties } from 'react';
import type { RelayChunk, RelayDownload } from '../../shell/speed';
import { sameFields } from '../../shell/same_fields';
import { formatSize, t } from '../../texts';
import { chunkPhaseText, chunkStateText } from './relay_labels';
import { cellFill, chunkCounts } from './relay_model';

/** "#7 · Phone · Phone downloading (retrying) · 1.0 MB–2.0 MB · retry 2 · reason". */
export function chunkTooltip(c: RelayChunk): string {
  const phase = c.state === 'downloading' ? chunkPhaseText(c.phase) : null;
  const parts = [
    `#${c.id}`,
    c.worker === 'phone' ? t('Phone') : t('PC'),
    phase ? `${chunkStateText(c.state)} (${phase})` : chunkStateText(c.state),
    `${formatSize(c.start)}–${formatSize(c.end + 1)}`,
  ];
  let text = parts.join(' · ');
  if (c.retries) text += ` · ${t('retry')} ${c.retries}`;
  if (c.reason) text += ` · ${c.reason}`;
  return text;
}

// A cell is drawn again only when its chunk's record changed: a poll moves a few chunks of many.
const ChunkCell = memo(function ChunkCell({ chunk: c }: { chunk: RelayChunk }) {
  return <span role="listitem" className={`relay-cell relay-cell--${c.worker === 'phone' ? 'phone' : 'pc'}`} data-state={c.state}
    data-tip={chunkTooltip(c)} style={{ '--fill': cellFill(c).toFixed(3) } as CSSProperties} />;
}, (before, now) => sameFields(before.chunk, now.chunk));

const LEGEND_STATES = ['downloading', 'downloaded', 'transferring', 'committed', 'failed'] as const;

export function ChunkMap({ download }: { download: RelayDownload }) {
  const chunks = download.chunks ?? [];
  const counts = chunkCounts(download);
  return (
    <div className="relay-chunks">
      <span className="relay-chunks__label">{t('Chunks')}</span>
      <div className="relay-chunks__map" role="list" aria-label={t('Chunks')}>
        {chunks.map((c) => (
          <ChunkCell key={String(c.id)} chunk={c} />
        ))}
      </div>
      <ul className="relay-legend">
        {LEGEND_STATES.map((state) => (
          <li key={state}>
            <span className="relay-legend__swatch relay-cell--phone" data-state={state} aria-hidden="true" />
            {chunkStateText(state)} <b>{counts[state] ?? 0}</b>
          </li>
        ))}
        <li><span className="relay-legend__swatch relay-cell--pc" aria-hidden="true" />{t('PC chunk')}</li>
      </ul>
    </div>
  );
}
