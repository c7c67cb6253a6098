// A plain list of the list's views where the sidebar goes, until the sidebar arrives: every
// download, the status groups, the queues, the categories and the trash.

import { itemStore, useItemStore } from '../../shell/stores/item_store';
import type { ListView } from '../../shell/stores/item_data';
import { t, translatedName } from '../../texts';

const sameView = (a: ListView, b: ListView) => a.kind === b.kind && (a.id ?? null) === (b.id ?? null);

export function ViewPicker() {
  const view = useItemStore((s) => s.view);
  const queues = useItemStore((s) => s.queues);
  const categories = useItemStore((s) => s.categories);
  const groups: [string, [ListView, string][]][] = [
    ['', [[{ kind: 'all' }, t('All downloads')], [{ kind: 'status', id: 'unfinished' }, t('Unfinished')],
      [{ kind: 'status', id: 'finished' }, t('Finished')]]],
    [t('Queues'), queues.map((q): [ListView, string] => [{ kind: 'queue', id: q.id }, translatedName(q.name)])],
    [t('Categories'), categories.map((c): [ListView, string] => [{ kind: 'category', id: c.id }, translatedName(c.name)])],
    ['', [[{ kind: 'trash' }, t('Trash')]]],
  ];
  return (
    <nav className="view-picker" aria-label={t('Views')} data-region="sidebar">
      <div className="view-picker__brand">Vandu</div>
      {groups.map(([heading, entries], g) => (
        <div key={g} className="view-picker__group">
          {heading ? <div className="view-picker__heading">{heading}</div> : null}
          {entries.map(([v, label]) => (
            <button key={`${v.kind}/${v.id ?? ''}`} type="button" aria-current={sameView(v, view) ? 'page' : undefined}
              className={`view-picker__entry${sameView(v, view) ? ' view-picker__entry--on' : ''}`}
              onClick={() => itemStore.getState().setView(v)}>
              {label}
            </button>
          ))}
        </div>
      ))}
    </nav>
  );
}
