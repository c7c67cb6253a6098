// The settings sheet: a navigation column (search field and one button per section) and the
// current section's page. Every control saves at once. The sheet draws nothing until the store
// holds the settings and always draws from the store's.

import { useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore, type KeyboardEvent } from 'react';
import { Icon } from '../../assets/icons/Icon';
import { getInterfaceStyle, subscribeInterfaceStyle } from '../../shell/appearance/interface_style';
import { useItemStore } from '../../shell/stores/item_store';
import { useUiStore } from '../../shell/stores/ui_store';
import { t } from '../../texts';
import { listedSections, markHits, searchQuery } from './search';
import type { SectionData } from './section_data';
import { SECTIONS, sectionById, type SettingsSection } from './section_table';
import './settings.css';
import { useSearchTexts } from './use_search_texts';

const useInterfaceStyle = () => useSyncExternalStore(subscribeInterfaceStyle, getInterfaceStyle, getInterfaceStyle);
const labelOf = (section: SettingsSection) => t(section.label);

export function SettingsSheet({ section }: { section?: string }) {
  const settings = useItemStore((s) => s.settings);
  const queues = useItemStore((s) => s.queues);
  const categories = useItemStore((s) => s.categories);
  const bottomOpen = useUiStore((s) => s.bottomOpen);
  const style = useInterfaceStyle();
  const [current, setCurrent] = useState(section || 'general');
  const [search, setSearch] = useState('');
  const query = searchQuery(search);
  const data = useMemo<SectionData | null>(
    () => (settings ? { settings, queues, categories, style, bottomOpen } : null),
    [settings, queues, categories, style, bottomOpen],
  );
  const texts = useSearchTexts(query !== '', data);
  const listed = useMemo(() => listedSections(SECTIONS, query, query === '' ? null : texts, labelOf), [query, texts]);
  const body = useRef<HTMLDivElement>(null);
  const scrolled = useRef('');

  // Each section opens at its top (a search's first hit is scrolled to after this).
  useLayoutEffect(() => {
    const column = body.current?.closest('.scontent');
    if (column) column.scrollTop = 0;
  }, [current]);

  useLayoutEffect(() => {
    if (!body.current) return;
    const first = markHits(body.current, query);
    const pair = `${current}\n${query}`;
    if (!first || scrolled.current === pair) return;
    const column = body.current.closest('.scontent')?.getBoundingClientRect();
    const at = first.getBoundingClientRect();
    if (column && (at.top < column.top || at.bottom > column.bottom)) {
      first.scrollIntoView?.({ block: 'center' });
      scrolled.current = pair;
    }
  });

  if (!data) return null;
  const shown = sectionById(current);
  const Body = shown?.Body;

  const onSearchKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Enter' && query !== '' && listed[0]) {
      e.preventDefault();
      setCurrent(listed[0].id);
    } else if (e.key === 'Escape' && search !== '') {
      e.preventDefault();
      e.stopPropagation();
      setSearch('');
    }
  };

  return (
    <div className="settings">
      <nav className="snav" aria-label={t('Settings sections')}>
        <div className="snav__search">
          <Icon name="search" size={14} />
          <input type="text" data-autofocus aria-label={t('Search settings')} placeholder={t('Search settings')} spellCheck={false}
            autoComplete="off" value={search} data-own-escape={search !== '' ? '' : undefined}
            onChange={(e) => setSearch(e.target.value)} onKeyDown={onSearchKey} />
          {search !== '' ? (
            <button type="button" className="snav__clear" aria-label={t('Clear search')} data-tip={t('Clear search')} onClick={() => setSearch('')}>
              <Icon name="x" size={12} />
            </button>
          ) : null}
        </div>
        <div className="snav__list">
          {listed.map((s) => (
            <div key={s.id} className="snav__item">
              {s.group && query === '' ? <div className="grp" /> : null}
              <button type="button" className="snav__button" aria-current={s.id === current ? 'page' : undefined} onClick={() => setCurrent(s.id)}>
                <Icon name={s.icon} size={16} />
                <span>{labelOf(s)}</span>
              </button>
            </div>
          ))}
          {listed.length === 0 ? <p className="snav__none">{t('No matches for “{search}”', { search: search.trim() })}</p> : null}
        </div>
      </nav>
      <div className="scontent">
        <div className="sbody" ref={body} data-section={shown?.id ?? ''}>
          <h2 className="shead">{labelOf(shown ?? SECTIONS[0]!)}</h2>
          {Body ? <Body {...data} /> : null}
        </div>
      </div>
    </div>
  );
}
