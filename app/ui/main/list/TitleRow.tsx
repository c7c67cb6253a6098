// The title row of the current view: its title and counts, the view's own buttons, the status
// chips, the density switch and the column menu.

import { useShallow } from 'zustand/react/shallow';
import { emptyTrash, startQueue, stopQueue } from '../../shell/bridge/commands';
import { saveSettings } from '../../shell/settings/save_settings';
import { itemStore, useItemStore } from '../../shell/stores/item_store';
import { toastOnError } from '../../shell/stores/toast_store';
import { uiStore, useUiStore, type Chip, type MenuEntry } from '../../shell/stores/ui_store';
import { formatSize, markText, t } from '../../texts';
import { RenderProbe } from '../../shell/render_probe';
import { Icon } from '../icons';
import { COLUMNS, toggledColumns, visibleColumns } from './columns';
import { CHIPS, viewCounts, viewTitle } from './list_model';

const CHIP_LABELS: Record<Chip, string> = {
  all: markText('All'), active: markText('Active'), queued: markText('Waiting'), completed: markText('Completed'), failed: markText('Failed'),
};

function countsLine(count: number, downloading: number, totalSize: number): string {
  const parts = [t('{count} items', { count })];
  if (downloading > 0) parts.push(t('{count} downloading', { count: downloading }));
  if (totalSize > 0) parts.push(t('{size} total', { size: formatSize(totalSize) }));
  return parts.join(' · ');
}

function ViewButtons() {
  const view = useItemStore((s) => s.view);
  const queue = useItemStore((s) => (s.view.kind === 'queue' ? s.queues.find((q) => q.id === s.view.id) : undefined));
  const hasTrash = useItemStore((s) => s.view.kind === 'trash' && Object.values(s.items).some((i) => i.trashed));
  if (view.kind === 'queue' && view.id) {
    const id = view.id;
    return (
      <>
        {queue?.running
          ? <button type="button" className="button" onClick={() => void toastOnError(stopQueue(id))}>{t('Stop queue')}</button>
          : <button type="button" className="button" onClick={() => void toastOnError(startQueue(id))}>{t('Start queue')}</button>}
        <button type="button" className="button" onClick={() => uiStore.getState().openSheet({ kind: 'scheduler', queueId: id })}>{t('Schedule')}</button>
      </>
    );
  }
  if (hasTrash) {
    return <button type="button" className="button button--danger" onClick={() => void toastOnError(emptyTrash(), t('Could not empty the trash'))}>{t('Empty trash')}</button>;
  }
  if (view.kind === 'grabber' && view.id) {
    const projectId = view.id;
    return <button type="button" className="button" onClick={() => uiStore.getState().openSheet({ kind: 'grabber', projectId })}>{t('Open project')}</button>;
  }
  return null;
}

function columnMenu(): MenuEntry[] {
  const shown = visibleColumns(itemStore.getState().settings);
  return [
    { type: 'heading', label: t('Visible columns') },
    ...COLUMNS.filter((c) => c.key !== 'name').map((c): MenuEntry => ({
      type: 'item', label: t(c.header), checked: shown.includes(c.key),
      run: () => void saveSettings({ appearance: { visibleColumns: toggledColumns(shown, c.key) } }),
    })),
  ];
}

export function TitleRow() {
  const title = useItemStore((s) => viewTitle(s));
  const counts = useItemStore(useShallow((s) => {
    const c = viewCounts(s);
    return { count: c.count, downloading: c.downloading, totalSize: c.totalSize, ...c.chips };
  }));
  const chip = useUiStore((s) => s.filter);
  const compact = useItemStore((s) => (s.settings?.appearance as { density?: unknown } | undefined)?.density === 'compact');
  const densityLabel = compact ? t('Comfortable rows') : t('Compact rows');
  return (
    <div className="title-row" data-region="title-row">
      <RenderProbe id="title">
        <div className="title-row__heading">
          <h1 className="title-row__title">{title}</h1>
          <div className="title-row__counts">{countsLine(counts.count, counts.downloading, counts.totalSize)}</div>
        </div>
      </RenderProbe>
      <div className="title-row__buttons"><ViewButtons /></div>
      <RenderProbe id="chips">
      <div className="chips" role="radiogroup" aria-label={t('Filter by status')}>
        {CHIPS.map((c) => (
          <button key={c} type="button" role="radio" aria-checked={chip === c} className={`chip${chip === c ? ' chip--on' : ''}`}
            data-chip={c} onClick={() => uiStore.getState().setFilter(c)}>
            {t(CHIP_LABELS[c])}
            <span className="chip__count">{counts[c]}</span>
          </button>
        ))}
      </div>
      </RenderProbe>
      {/* The density and column buttons show their icons, their labels as tooltips: the row stays one line. */}
      <button type="button" className="icon-button title-row__tool" aria-label={densityLabel} data-tip={densityLabel}
        onClick={() => void saveSettings({ appearance: { density: compact ? 'comfortable' : 'compact' } })}>
        <Icon name={compact ? 'chevron-updown' : 'list'} />
      </button>
      <button type="button" className="icon-button title-row__tool" aria-haspopup="menu" aria-label={t('Columns')} data-tip={t('Columns')}
        onClick={(e) => {
          const box = e.currentTarget.getBoundingClientRect();
          uiStore.getState().openMenu(columnMenu(), { x: box.left, y: box.bottom + 4, minWidth: box.width });
        }}>
        <Icon name="columns" />
      </button>
    </div>
  );
}
