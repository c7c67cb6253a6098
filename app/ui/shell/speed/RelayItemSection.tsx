// One download's relay summary: the live split, what each side contributed, and the time saved.
import { formatSize } from '../../texts/format/size';
import { t } from '../../texts/translate';
import type { RelayDownload } from './relay_snapshot';
import { ContributionBar } from './ContributionBar';
import { SplitFigures } from './SplitFigures';
import { useRelayDownloads, useRelayItemSplit } from './speed_hooks';
import { TimeSavedBox } from './TimeSavedBox';

const sum = (downloads: readonly RelayDownload[], of: (d: RelayDownload) => number | null | undefined) =>
  downloads.reduce((total, d) => total + (of(d) ?? 0), 0);

/** The largest of the downloads by total size, the first among equals. */
function largest(downloads: readonly RelayDownload[]): RelayDownload | undefined {
  let found: RelayDownload | undefined;
  for (const d of downloads) if (!found || (d.totalSize ?? 0) > (found.totalSize ?? 0)) found = d;
  return found;
}

export interface RelayContribution {
  pcBytes: number;
  phoneBytes: number;
  /** The phone's share from 0 to 100; 0 when neither side gave anything. */
  phoneShare: number;
  phoneChunks: number;
  duplicateBytes: number;
  reassigned: number;
  phoneRetries: number;
}

export function relayContribution(downloads: readonly RelayDownload[]): RelayContribution {
  const pcBytes = sum(downloads, (d) => d.pcBytes);
  const phoneBytes = sum(downloads, (d) => d.phoneBytes ?? d.phoneAcked);
  const both = pcBytes + phoneBytes;
  return {
    pcBytes,
    phoneBytes,
    phoneShare: both > 0 ? (phoneBytes / both) * 100 : 0,
    phoneChunks: sum(downloads, (d) => d.accounting?.phoneChunks),
    duplicateBytes: sum(downloads, (d) => d.accounting?.duplicateBytes),
    reassigned: sum(downloads, (d) => d.accounting?.reassigned),
    phoneRetries: sum(downloads, (d) => d.accounting?.phoneRetries),
  };
}

export function RelayItemSection({ itemId }: { itemId: string }) {
  const downloads = useRelayDownloads(itemId);
  const split = useRelayItemSplit(itemId);
  if (downloads.length === 0) return null;
  const downloading = downloads.some((d) => d.state === 'downloading');
  const c = relayContribution(downloads);
  const main = largest(downloads);
  return (
    <section className="relay-item">
      <h4 className="relay-item__heading">
        <span className="icon" data-icon="bolt" aria-hidden="true" /> {t('Vandu Relay')}
      </h4>
      {downloading && (
        <p className="speed-split relay-item__split">
          <SplitFigures pc={split?.pc ?? null} phone={split?.phone ?? null} combined={split?.combined ?? null} />
        </p>
      )}
      <ContributionBar contribution={c} />
      <ul className="relay-item__legend">
        <li>{t('PC')} {formatSize(c.pcBytes)}</li>
        <li>
          {t('Phone')} {formatSize(c.phoneBytes)} · {t('{count} chunks', { count: c.phoneChunks })}
        </li>
        {c.duplicateBytes > 0 && (
          <li className="tone-danger">{t('Duplicate {size}', { size: formatSize(c.duplicateBytes) })}</li>
        )}
        {c.reassigned > 0 && <li>{t('{count} handed back', { count: c.reassigned })}</li>}
        {c.phoneRetries > 0 && <li>{t('{count} phone retries', { count: c.phoneRetries })}</li>}
      </ul>
      {main?.error && <p className="note note--bad">{main.error}</p>}
      <TimeSavedBox record={main?.timeSaved} />
    </section>
  );
}
