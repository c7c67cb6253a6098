// How much time the relay saved on a download.
import { formatDuration } from '../../texts/format/time';
import { t } from '../../texts/translate';
import { useCountUp } from './count_up';
import type { TimeSaved } from './relay_snapshot';

const PERCENT_SHOWN_FROM = 3;

function measured(record: TimeSaved | null | undefined): record is TimeSaved & { withoutSecs: number; savedSecs: number } {
  // a snapshot may leave keys out: a missing value counts as not measured
  return !!record && record.confidence !== 'insufficient' && record.withoutSecs != null && record.savedSecs != null;
}

/** "Relay saved ≈ 1:05", or null when nothing was measured or saved. */
export function relaySavedText(record: TimeSaved | null | undefined): string | null {
  if (!measured(record) || record.savedSecs < 1) return null;
  return t('Relay saved ≈ {duration}', { duration: formatDuration(record.savedSecs) });
}

export interface TimeSavedBoxProps {
  record: TimeSaved | null | undefined;
  compact?: boolean;
}

export function TimeSavedBox({ record, compact = false }: TimeSavedBoxProps) {
  const shown = useCountUp(measured(record) ? record.savedSecs : 0);
  if (!measured(record)) return null;
  if (record.savedSecs < 1) {
    return compact ? null : <p className="note note--info">{t("Relay didn't save time on this download.")}</p>;
  }
  const estimate = record.confidence === 'estimate';
  const percent = record.percent ?? 0;
  return (
    <div className={compact ? 'time-saved time-saved--compact' : 'time-saved'}>
      <p className="time-saved__headline">
        <span className="icon" data-icon="bolt" aria-hidden="true" />
        {estimate ? t('You saved about') : t('You saved approximately')}{' '}
        <strong className="time-saved__duration">{formatDuration(Math.round(shown))}</strong>
        {percent >= PERCENT_SHOWN_FROM && (
          <span className="time-saved__percent">
            {' · '}
            {t('{percent}% faster', { percent: Math.round(percent) })}
          </span>
        )}
      </p>
      {!compact && (
        <>
          <dl className="time-saved__compare">
            <dt>{t('Without Relay')}</dt>
            <dd>{formatDuration(record.withoutSecs)}</dd>
            <dt>{t('With Relay')}</dt>
            <dd>{formatDuration(record.withSecs)}</dd>
          </dl>
          <p className="time-saved__note">
            {estimate ? t('Estimate — the PC-only speed was measured for a short time. ') : ''}
            {t('Compared with this PC downloading alone.')}
          </p>
        </>
      )}
    </div>
  );
}
