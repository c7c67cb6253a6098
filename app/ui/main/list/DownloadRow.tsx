// One row of the download list. It reads only its own item and progress entry, so a progress
// event re-renders only the rows whose values changed, and of those only the cells it changes.

import { createContext, memo, useContext, useEffect, useRef, useState } from 'react';
import { after, now } from '../../shell/clock';
import type { Category } from '../../shell/records/generated';
import type { JobProgress } from '../../shell/records/generated';
import { useItem, useItemStore } from '../../shell/stores/item_store';
import { useFollowedProgress } from '../../shell/stores/progress_feed';
import { canPause, DOWNLOAD_STATUSES, t } from '../../texts';
import { RenderProbe } from '../../shell/render_probe';
import { Icon } from '../icons';
import { Cell, dayOf, ItemCell, readsLive, sameForCell, type CellProps } from './cells';
import { COLUMNS, type ColumnKey } from './columns';

export interface RowHandlers {
  press(event: React.PointerEvent, id: string): void;
  check(id: string): void;
  activate(id: string): void;
  contextMenu(event: React.MouseEvent, id: string): void;
  more(element: HTMLElement, id: string): void;
  open(id: string): void;
  pause(id: string): void;
  resume(id: string): void;
  reveal(id: string): void;
  copyLink(id: string): void;
}

export interface RowSetup {
  columns: readonly ColumnKey[];
  template: string;
  compact: boolean;
  categories: readonly Category[];
  handlers: RowHandlers;
  /** The ids the table showed at its first render with rows; later rows are new. */
  firstIds: Pick<ReadonlySet<string>, 'has'> | null;
}

export const RowContext = createContext<RowSetup | null>(null);

export const COMPLETED_HIGHLIGHT_MS = 1400;
const knownStatuses: ReadonlySet<string> = new Set(DOWNLOAD_STATUSES);

// True for 1400 ms after the status turned `completed` from another known status.
function useCompletedFlash(status: string | undefined): boolean {
  const previous = useRef(status);
  const [flash, setFlash] = useState(false);
  useEffect(() => {
    const before = previous.current;
    previous.current = status;
    if (status !== 'completed' || before === 'completed' || before === undefined || !knownStatuses.has(before)) return;
    setFlash(true);
    return after(COMPLETED_HIGHLIGHT_MS, () => setFlash(false));
  }, [status]);
  return flash;
}

// The row's progress entry as one live cell sees it, with the one it showed before: kept while a
// newer entry shows the same in that cell, so a progress event renders only the cells whose text or
// bar it changes.
type Shown = { live?: JobProgress; before?: JobProgress };
const shownBy = (column: ColumnKey) => (entry: JobProgress | undefined, held: Shown | undefined): Shown =>
  held && sameForCell(column, held.live, entry) ? held : { live: entry, before: held?.live };
const pickShown = Object.fromEntries(COLUMNS.map((c) => [c.key, shownBy(c.key)])) as Record<ColumnKey, ReturnType<typeof shownBy>>;
const useLiveFor = (id: string, column: ColumnKey): Shown => useFollowedProgress(id, pickShown[column]);
// The live status of the row's item, when it has a progress entry.
const pickStatus = (entry: JobProgress | undefined): string | undefined => entry?.status;

type LiveCellProps = Omit<CellProps, 'live' | 'before'> & { id: string; column: ColumnKey };

// A cell that reads the live progress: it follows the entry itself, so the row around it renders
// again only when the item, its status, the selection or the row's setup change.
const LiveCell = memo(function LiveCell({ id, column, ...props }: LiveCellProps) {
  const { live, before } = useLiveFor(id, column);
  // Called, not rendered as an element: the cells hold no state, and a fiber less for each live
  // cell is work saved on every progress event.
  return Cell({ column, live, before, ...props });
});

// Quick buttons, shown on hover.
function QuickButtons({ id, status, handlers }: { id: string; status: string; handlers: RowHandlers }) {
  const first =
    status === 'completed' ? { label: t('Open'), icon: 'open', run: () => handlers.open(id) }
    : canPause(status) ? { label: t('Pause'), icon: 'pause', run: () => handlers.pause(id) }
    : { label: t('Resume'), icon: 'play', run: () => handlers.resume(id) };
  const buttons = [first, { label: t('Show in folder'), icon: 'folder', run: () => handlers.reveal(id) },
    { label: t('Copy link'), icon: 'link', run: () => handlers.copyLink(id) }];
  return (
    <span className="row__quick">
      {buttons.map((b) => (
        <button key={b.label} type="button" className="icon-button" aria-label={b.label} data-tip={b.label} tabIndex={-1}
          onPointerDown={(e) => e.stopPropagation()} onClick={b.run}>
          <Icon name={b.icon} />
        </button>
      ))}
    </span>
  );
}

// The row's checkbox and its buttons, rendered again only when what they show changes.
const SelectCell = memo(function SelectCell({ id, name, selected, handlers }: { id: string; name: string; selected: boolean; handlers: RowHandlers }) {
  return (
    <div role="gridcell" className="cell cell--select">
      <input type="checkbox" checked={selected} aria-label={t('Select {name}', { name })} tabIndex={-1}
        onPointerDown={(e) => e.stopPropagation()} onChange={() => handlers.check(id)} />
    </div>
  );
});

const ActionsCell = memo(function ActionsCell({ id, status, handlers }: { id: string; status: string; handlers: RowHandlers }) {
  return (
    <div role="gridcell" className="cell cell--actions">
      <QuickButtons id={id} status={status} handlers={handlers} />
      <button type="button" className="icon-button" aria-label={t('More actions')} data-tip={t('More actions')} tabIndex={-1}
        onPointerDown={(e) => e.stopPropagation()} onClick={(e) => handlers.more(e.currentTarget, id)}>
        <Icon name="more" />
      </button>
    </div>
  );
});

export const DownloadRow = memo(function DownloadRow({ id, index, start, height }: { id: string; index: number; start: number; height: number }) {
  const setup = useContext(RowContext)!;
  const item = useItem(id);
  const liveStatus = useFollowedProgress(id, pickStatus);
  const selected = useItemStore((s) => s.selection.includes(id));
  const status = liveStatus ?? item?.status;
  const flash = useCompletedFlash(status);
  if (!item) return null;
  const { handlers } = setup;
  const day = dayOf(now());
  const statusShown = setup.columns.includes('status');
  const isNew = setup.firstIds !== null && !setup.firstIds.has(id);
  const className = ['row', selected && 'row--selected', flash && 'row--just-completed', isNew && 'row--new']
    .filter(Boolean).join(' ');
  return (
    <RenderProbe id="row">
    <div role="row" className={className} aria-selected={selected} aria-rowindex={index + 2} data-row-id={id} data-status={status}
      style={{ transform: `translateY(${start}px)`, height, gridTemplateColumns: setup.template }}
      onPointerDown={(e) => handlers.press(e, id)} onDoubleClick={() => handlers.activate(id)}
      onContextMenu={(e) => handlers.contextMenu(e, id)}>
      <SelectCell id={id} name={item.fileName} selected={selected} handlers={handlers} />
      {setup.columns.map((column) => (
        <div key={column} role="gridcell" className={`cell cell--${column}`}>
          {readsLive(column)
            ? <LiveCell id={id} column={column} item={item} compact={setup.compact} statusShown={statusShown} categories={setup.categories} />
            : <ItemCell column={column} item={item} compact={setup.compact} statusShown={statusShown} categories={setup.categories} day={day} />}
        </div>
      ))}
      <ActionsCell id={id} status={status ?? item.status} handlers={handlers} />
    </div>
    </RenderProbe>
  );
});
