// The search box: sets the search at once; Escape clears it and leaves the box, Down moves into
// the table; each request of the UI store focuses it and selects its text.

import { useEffect, useRef } from 'react';
import { itemStore, useItemStore } from '../../shell/stores/item_store';
import { useUiStore } from '../../shell/stores/ui_store';
import { t } from '../../texts';
import { Icon } from '../icons';

export function SearchBox() {
  const search = useItemStore((s) => s.search);
  const focusRequest = useUiStore((s) => s.searchFocus);
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (focusRequest === 0) return;
    input.current?.focus();
    input.current?.select();
  }, [focusRequest]);
  return (
    <div className="search" role="search">
      <span className="search__icon"><Icon name="search" size={14} /></span>
      <input ref={input} type="search" className="search__input" placeholder={t('Search downloads')} aria-label={t('Search downloads')}
        value={search} onChange={(e) => itemStore.getState().setSearch(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Escape') {
            e.preventDefault();
            itemStore.getState().setSearch('');
            e.currentTarget.blur();
          } else if (e.key === 'ArrowDown') {
            e.preventDefault();
            document.querySelector<HTMLElement>('[data-table="downloads"]')?.focus();
          }
        }} />
      {search !== ''
        ? <button type="button" className="search__clear" aria-label={t('Clear search')} onClick={() => itemStore.getState().setSearch('')}>×</button>
        : <kbd className="search__hint">Ctrl K</kbd>}
    </div>
  );
}
