// The empty state inside the table, chosen by the search, the chip and the view.

import { itemStore, useItemStore } from '../../shell/stores/item_store';
import { uiStore, useUiStore } from '../../shell/stores/ui_store';
import { t, translatedName } from '../../texts';
import { itemActions } from '../actions/item_actions';
import { Icon } from '../icons';
import { emptyState, type EmptyButton } from './empty_state';
import { viewSubjectName } from './list_model';

const buttons: Record<EmptyButton, { label: string; run: () => void }> = {
  clearSearch: { label: 'Clear search', run: () => itemStore.getState().setSearch('') },
  addUrl: { label: 'Add URL', run: () => void itemActions.openAddUrl() },
  openProject: {
    label: 'Open project',
    run: () => {
      const { view } = itemStore.getState();
      uiStore.getState().openSheet(view.id ? { kind: 'grabber', projectId: view.id } : { kind: 'grabber' });
    },
  },
  showAll: { label: 'Show all', run: () => uiStore.getState().setFilter('all') },
};

export function EmptyList() {
  const view = useItemStore((s) => s.view);
  const search = useItemStore((s) => s.search);
  const queueName = useItemStore((s) => (s.view.kind === 'queue' ? viewSubjectName(s) : undefined));
  const chip = useUiStore((s) => s.filter);
  const state = emptyState(view, search, chip, queueName === undefined ? undefined : translatedName(queueName));
  const button = state.button ? buttons[state.button] : null;
  return (
    <div className="empty" role="row" data-empty={state.icon}>
      <div role="gridcell" className="empty__body">
        <div className="empty__icon" aria-hidden="true"><Icon name={state.icon} size={22} /></div>
        <h2 className="empty__heading">{state.heading}</h2>
        <p className="empty__text">{state.text}</p>
        {button ? <button type="button" className="button button--primary" onClick={button.run}>{t(button.label)}</button> : null}
      </div>
    </div>
  );
}
