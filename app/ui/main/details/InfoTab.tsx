// The pane's Info tab: the download's stored facts, the addresses and the path with copy buttons.

import { Icon } from '../../assets/icons/Icon';
import { clipboardWrite } from '../../shell/clipboard';
import { now } from '../../shell/clock';
import type { DownloadItem, JobProgress } from '../../shell/records/generated';
import { useItemStore } from '../../shell/stores/item_store';
import {
  describeStatus, formatDate, formatDuration, formatSize, formatSpeed, isolate, itemProgress, savedPath, sectionText, t,
  translatedName, NO_VALUE,
} from '../../texts';

// `ltr`: an address, path or checksum, laid out left to right in every language (its slashes and
// its cut end stay where they belong); any other value takes its direction from its own text.
type Row = { label: string; value: string; copy?: boolean; ltr?: boolean };

export function resumeText(resumable: boolean | null): string {
  if (resumable === false) return t('Not supported — restarts from zero');
  return resumable ? t('Supported') : t('Unknown');
}

export function InfoTab({ item, live }: { item: DownloadItem; live: JobProgress | undefined }) {
  const category = useItemStore((s) => s.categories.find((c) => c.id === item.category));
  const queue = useItemStore((s) => s.queues.find((q) => q.id === item.queueId));
  const p = itemProgress(item, live);
  const section = item.media?.section;
  const at = now();
  const rows: Row[] = [
    { label: t('Address'), value: item.url, copy: true, ltr: true },
    ...(item.finalUrl && item.finalUrl !== item.url ? [{ label: t('Final address'), value: item.finalUrl, copy: true, ltr: true }] : []),
    { label: t('Saved to'), value: savedPath(item.saveDir, item.fileName), copy: true, ltr: true },
    ...(section ? [{
      label: t('Part of the video'),
      value: `${isolate(sectionText(section.start, section.end))} · ${formatDuration(section.end - section.start)}`,
    }] : []),
    { label: t('Status'), value: describeStatus(item, live).detail },
    { label: t('Size'), value: t('{done} of {total}', { done: formatSize(p.done), total: formatSize(p.total) }) },
    { label: t('Resume'), value: resumeText(item.resumable) },
    { label: t('Category'), value: category ? translatedName(category.name) : item.category },
    { label: t('Queue'), value: queue ? translatedName(queue.name) : NO_VALUE },
    { label: t('Connections'), value: String(item.connections) },
    { label: t('Speed limit'), value: item.speedLimit > 0 ? formatSpeed(item.speedLimit) : t('None') },
    { label: t('Added'), value: formatDate(item.addedAt, at) },
    { label: t('Finished'), value: formatDate(item.finishedAt, at) },
    { label: t('Checksum'), value: item.checksum || NO_VALUE, ltr: true },
    ...(item.description ? [{ label: t('Description'), value: item.description }] : []),
  ];
  return (
    <dl className="pane-info">
      {rows.map((row) => (
        <div key={row.label} className="pane-info__row" data-field={row.label}>
          <dt>{row.label}</dt>
          <dd className={row.copy ? 'pane-info__value pane-info__value--mono' : 'pane-info__value'}>
            <span className="pane-info__text" dir={row.ltr ? 'ltr' : 'auto'} data-tip={row.value}>{row.value}</span>
            {row.copy ? (
              <button type="button" className="icon-button" aria-label={t('Copy {field}', { field: row.label })} data-tip={t('Copy')}
                onClick={() => void clipboardWrite(row.value)}>
                <Icon name="copy" size={12} />
              </button>
            ) : null}
          </dd>
        </div>
      ))}
    </dl>
  );
}
