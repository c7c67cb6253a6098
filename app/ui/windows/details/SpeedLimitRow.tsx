// The details window's per-download speed limit: the switch, the speed field while a limit is set,
// and the hint that the global limit applies while none is.

import { useEffect, useState } from 'react';
import { updateItem } from '../../shell/bridge/commands';
import type { DownloadItem } from '../../shell/records/generated';
import { useItemStore } from '../../shell/stores/item_store';
import { toastOnError } from '../../shell/stores/toast_store';
import { formatSpeed, parseSize, t } from '../../texts';

export const DEFAULT_ITEM_LIMIT = 2_097_152;

export function SpeedLimitRow({ item }: { item: DownloadItem }) {
  const [limit, setLimit] = useState(item.speedLimit);
  const [text, setText] = useState(formatSpeed(item.speedLimit));
  useEffect(() => {
    setLimit(item.speedLimit);
    setText(formatSpeed(item.speedLimit));
  }, [item.speedLimit]);
  const global = useItemStore((s) => (s.settings?.downloads?.speedLimiterEnabled ? s.settings.downloads.speedLimit : null));

  const send = (next: number) => {
    setLimit(next);
    setText(formatSpeed(next));
    void toastOnError(updateItem(item.id, { speedLimit: next }), t('Could not set the limit'));
  };
  const commit = () => {
    const next = parseSize(text);
    if (next > 0 && next !== limit) send(next);
    else setText(formatSpeed(limit));
  };
  const hint = limit === 0 && global !== null ? formatSpeed(global) : null;
  const tip = hint ? t('Also shares the global {speed} limit (Settings → Speed & queues)', { speed: hint }) : undefined;
  return (
    <div className="limit-row" data-tip={tip}>
      <label className="switch">
        <input type="checkbox" role="switch" checked={limit > 0} aria-label={t('Limit speed')}
          onChange={(e) => send(e.target.checked ? limit || DEFAULT_ITEM_LIMIT : 0)} />
        <span className="switch__track" aria-hidden="true" />
        <span className="switch__text">{t('Limit')}</span>
      </label>
      {limit > 0 ? (
        <input className="input limit-row__field" aria-label={t('Speed limit')} value={text}
          onChange={(e) => setText(e.target.value)} onBlur={commit}
          onKeyDown={(e) => {
            if (e.key === 'Enter') commit();
          }} />
      ) : null}
      {hint ? <span className="limit-row__hint">{t('(global {speed} applies)', { speed: hint })}</span> : null}
    </div>
  );
}
