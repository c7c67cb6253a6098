// A playlist's entries to fetch: the head's box selects all or none, a row's click toggles it;
// below, "One at a time".

import type { PlaylistEntry } from '../../shell/records/generated';
import { SelectAllBox } from '../../shell/controls/SelectAllBox';
import { formatDuration, t } from '../../texts';
import { PagePicture } from '../../shell/PagePicture';

export function PlaylistEntries({ entries, selected, oneAtATime, onSelect, onOneAtATime }: {
  entries: readonly PlaylistEntry[]; selected: ReadonlySet<string>; oneAtATime: boolean;
  onSelect: (selected: Set<string>) => void; onOneAtATime: (on: boolean) => void;
}) {
  const count = entries.filter((e) => selected.has(e.url)).length;
  const state = count === 0 ? 'none' : count === entries.length ? 'all' : 'some';
  const toggle = (url: string) => {
    const next = new Set(selected);
    if (next.has(url)) next.delete(url);
    else next.add(url);
    onSelect(next);
  };
  const label = t('{count} of {total} selected', { count, total: entries.length });
  return (
    <section className="video-section playlist">
      <label className="playlist__head">
        <SelectAllBox state={state} label={label} onChange={() => onSelect(state === 'all' ? new Set() : new Set(entries.map((e) => e.url)))} />
        <span>{label}</span>
      </label>
      <ul className="playlist__list">
        {entries.map((entry, place) => {
          const name = entry.title || entry.url;
          return (
            <li key={`${entry.url}-${place}`} className="playlist__row" aria-selected={selected.has(entry.url)} onClick={() => toggle(entry.url)}>
              <input type="checkbox" aria-label={t('Select {name}', { name })} checked={selected.has(entry.url)}
                onClick={(e) => e.stopPropagation()} onChange={() => toggle(entry.url)} />
              <span className="playlist__place">{place + 1}</span>
              <PagePicture className="playlist__thumb" src={entry.thumbnail} fallback={<span className="playlist__thumb" />} />
              <span className={`playlist__title${entry.title ? '' : ' playlist__title--address'}`}>{name}</span>
              <span className="playlist__duration" dir="ltr">{formatDuration(entry.duration)}</span>
            </li>
          );
        })}
      </ul>
      <label className="add-check playlist__one">
        <input type="checkbox" checked={oneAtATime} onChange={(e) => onOneAtATime(e.target.checked)} />
        <span>{t('One at a time')} — <span className="playlist__dim">{t('each video starts when the one before it is done')}</span></span>
      </label>
    </section>
  );
}
