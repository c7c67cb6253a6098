// The download list's table: a multi-selectable grid whose rows are virtualised (the visible ones
// and, from the grid's first layout on, 10 above and below), with selection by pointer, drag and keys, the item menu, and the empty
// state inside it.

import { useVirtualizer } from '@tanstack/react-virtual';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { itemStore, useItemList, useItemStore } from '../../shell/stores/item_store';
import { markFirstPaint } from '../../shell/render_probe';
import { uiStore, useUiStore } from '../../shell/stores/ui_store';
import { t } from '../../texts';
import { itemActions } from '../actions/item_actions';
import { openItemMenu } from '../actions/open_item_menu';
import { columnTemplate, fitColumns, minimumRowWidth, visibleColumns, type ColumnKey } from './columns';
import { DownloadRow, RowContext, type RowHandlers, type RowSetup } from './DownloadRow';
import { EmptyList } from './EmptyList';
import { nextSort, shownIds } from './list_model';
import { dragRows, isMoveKey, moveByKey, pageRows, pressRow, toggleRow } from './selection';
import { TableHeader } from './TableHeader';

export const OVERSCAN = 10;
export const rowHeightOf = (density: unknown): number => (density === 'compact' ? 30 : 44);
const DRAG_START_PX = 6;
const SCROLL_TOP_EDGE = 60;
const SCROLL_BOTTOM_EDGE = 28;
const SCROLL_STEP = 14;
const MENU_KEY_OFFSET = 120;

const selectionOf = () => {
  const { selection, anchor } = itemStore.getState();
  return { selection, anchor };
};

// Whether the grid has been laid out once. The rows beyond the window (the overscan) join only then,
// so the window's first frame lays out and paints the visible rows alone; the observer reports after
// that frame's layout, and the render it asks for comes after its paint. Where sizes cannot be
// observed (tests), from the start.
function useLaidOut(element: React.RefObject<HTMLElement | null>): boolean {
  const [laidOut, setLaidOut] = useState(() => typeof ResizeObserver === 'undefined');
  useEffect(() => {
    const el = element.current;
    if (laidOut || !el) return;
    const observer = new ResizeObserver(() => {
      observer.disconnect();
      setLaidOut(true);
    });
    observer.observe(el);
    return () => observer.disconnect();
  }, [element, laidOut]);
  return laidOut;
}

// The grid's inner width, followed while it changes (0 until it is laid out, and where sizes cannot be
// observed).
function useInnerWidth(element: React.RefObject<HTMLElement | null>): number {
  const [width, setWidth] = useState(0);
  // Measured before the first paint too, so that the columns that do not fit never show.
  useLayoutEffect(() => {
    const el = element.current;
    if (!el || typeof ResizeObserver === 'undefined') return;
    setWidth(el.clientWidth);
    const observer = new ResizeObserver(() => setWidth(el.clientWidth));
    observer.observe(el);
    return () => observer.disconnect();
  }, [element]);
  return width;
}

// A progress bar that glides over a step (a transition) sends three or four events. Nothing listens
// to them, yet React's listeners at the page root would dispatch each: they stop at the window
// instead.
const TRANSITION_EVENTS = ['transitionrun', 'transitionstart', 'transitionend', 'transitioncancel'] as const;
const stopBarTransition = (e: Event) => {
  if (e.target instanceof Element && e.target.classList.contains('bar__fill')) e.stopPropagation();
};
function useQuietBars(): void {
  useEffect(() => {
    for (const type of TRANSITION_EVENTS) window.addEventListener(type, stopBarTransition, true);
    return () => {
      for (const type of TRANSITION_EVENTS) window.removeEventListener(type, stopBarTransition, true);
    };
  }, []);
}

type Drag = { from: string; y: number; before: string[]; ctrl: boolean; moving: boolean; pointerY: number };

export function DownloadTable() {
  const settings = useItemStore((s) => s.settings);
  const categories = useItemStore((s) => s.categories);
  const sort = useItemStore((s) => s.sort);
  const widths = useUiStore((s) => s.widths);
  const chip = useUiStore((s) => s.filter);
  const ids = useItemList((s) => shownIds(s, chip));
  const idsRef = useRef(ids);
  idsRef.current = ids;

  const appearance = (settings?.appearance ?? {}) as { density?: unknown };
  const compact = appearance.density === 'compact';
  const rowHeight = rowHeightOf(appearance.density);
  const scroller = useRef<HTMLDivElement>(null);
  const laidOut = useLaidOut(scroller);
  const innerWidth = useInnerWidth(scroller);
  const wanted = useMemo(() => visibleColumns(settings), [settings]);
  // The columns that fit the grid's width: the others yield (`fitColumns`).
  const fitted = useMemo(() => fitColumns(wanted, widths, innerWidth), [wanted, widths, innerWidth]);
  // The same list while the same columns fit, so that a resize renders the rows only for new widths.
  const sameColumns = useShallow((shown: ColumnKey[]) => shown);
  const columns = sameColumns(fitted.columns);
  const template = columnTemplate(columns, fitted.widths);
  const minWidth = minimumRowWidth(columns, fitted.widths);
  useQuietBars();
  // Kept while their inputs stay: the virtualiser measures all rows again when either changes.
  const estimateSize = useCallback(() => rowHeight, [rowHeight]);
  const getItemKey = useCallback((index: number) => ids[index] ?? index, [ids]);
  const virtualizer = useVirtualizer({
    count: ids.length,
    getScrollElement: () => scroller.current,
    estimateSize,
    overscan: laidOut ? OVERSCAN : 0,
    getItemKey,
    initialRect: { width: 1000, height: 600 },
  });
  useEffect(() => virtualizer.measure(), [rowHeight, virtualizer]);

  // The rows shown at the first render that had any; rows that come later are marked new.
  // The store's items are replaced, never changed in place, so the record of that render holds them.
  const [firstIds, setFirstIds] = useState<Pick<ReadonlySet<string>, 'has'> | null>(null);
  useEffect(() => {
    if (ids.length > 0) markFirstPaint('list:painted');
    if (firstIds === null && ids.length > 0) {
      const first = itemStore.getState().items;
      setFirstIds({ has: (id) => Object.hasOwn(first, id) });
    }
  }, [ids, firstIds]);

  const drag = useRef<Drag | null>(null);
  const select = (next: { selection: string[]; anchor?: string | null }) =>
    itemStore.getState().select(next.selection, next.anchor);

  const rowAt = (y: number): string | undefined => {
    const el = scroller.current;
    if (!el) return undefined;
    const body = el.querySelector('.rows')?.getBoundingClientRect();
    if (!body) return undefined;
    const index = Math.min(idsRef.current.length - 1, Math.max(0, Math.floor((y - body.top) / rowHeight)));
    return idsRef.current[index];
  };

  // Dragging: select the run under the pointer, scrolling near the edges.
  useEffect(() => {
    let frame = 0;
    const edgeScroll = () => {
      frame = 0;
      const d = drag.current;
      const el = scroller.current;
      if (!d?.moving || !el) return;
      const box = el.getBoundingClientRect();
      const step = d.pointerY < box.top + SCROLL_TOP_EDGE ? -SCROLL_STEP : d.pointerY > box.bottom - SCROLL_BOTTOM_EDGE ? SCROLL_STEP : 0;
      if (step !== 0) {
        el.scrollTop += step;
        const over = rowAt(d.pointerY);
        if (over) select({ selection: dragRows(d.before, idsRef.current, d.from, over, d.ctrl) });
        frame = requestAnimationFrame(edgeScroll);
      }
    };
    const move = (e: PointerEvent) => {
      const d = drag.current;
      if (!d) return;
      d.pointerY = e.clientY;
      if (!d.moving && Math.abs(e.clientY - d.y) < DRAG_START_PX) return;
      d.moving = true;
      const over = rowAt(e.clientY);
      if (over) select({ selection: dragRows(d.before, idsRef.current, d.from, over, d.ctrl) });
      if (!frame) frame = requestAnimationFrame(edgeScroll);
    };
    const up = () => (drag.current = null);
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
    window.addEventListener('pointercancel', up);
    return () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
      window.removeEventListener('pointercancel', up);
      if (frame) cancelAnimationFrame(frame);
    };
  }, [rowHeight]);

  const handlers = useMemo<RowHandlers>(() => ({
    press: (e, id) => {
      const ctrl = e.ctrlKey || e.metaKey;
      const next = pressRow(selectionOf(), idsRef.current, id, { shift: e.shiftKey, ctrl, button: e.button });
      if (next) select(next);
      scroller.current?.focus({ preventScroll: true });
      if (e.button === 0 && !e.shiftKey) {
        const before = ctrl ? itemStore.getState().selection : [];
        drag.current = { from: id, y: e.clientY, before, ctrl, moving: false, pointerY: e.clientY };
      }
    },
    check: (id) => select(toggleRow(selectionOf(), id)),
    activate: (id) => void itemActions.activate(id),
    contextMenu: (e, id) => {
      e.preventDefault();
      if (!itemStore.getState().selection.includes(id)) select({ selection: [id], anchor: id });
      openItemMenu(itemStore.getState().selection, { x: e.clientX, y: e.clientY });
    },
    more: (element, id) => {
      const { selection } = itemStore.getState();
      const box = element.getBoundingClientRect();
      openItemMenu(selection.includes(id) ? selection : [id], { x: box.left, y: box.bottom + 4, minWidth: box.width });
    },
    open: (id) => void itemActions.open(id),
    pause: (id) => void itemActions.pause([id]),
    resume: (id) => void itemActions.resume([id]),
    reveal: (id) => void itemActions.reveal(id),
    copyLink: (id) => void itemActions.copyLinks([id]),
  }), []);

  const setup = useMemo<RowSetup>(
    () => ({ columns, template, compact, categories, handlers, firstIds }),
    [columns, template, compact, categories, handlers, firstIds],
  );

  const onKeyDown = useCallback((e: React.KeyboardEvent) => {
    const { selection } = itemStore.getState();
    const last = selection[selection.length - 1];
    const ctrl = e.ctrlKey || e.metaKey;
    if (isMoveKey(e.key)) {
      const page = pageRows(scroller.current?.clientHeight ?? rowHeight, rowHeight);
      const moved = moveByKey(selectionOf(), idsRef.current, e.key, e.shiftKey, page);
      if (moved) {
        select(moved);
        virtualizer.scrollToIndex(idsRef.current.indexOf(moved.focus), { align: 'auto' });
      }
    } else if (e.key === 'Enter' && last !== undefined) void itemActions.activate(last);
    else if (e.key === ' ' && selection.length > 0) void itemActions.toggle(selection);
    else if (ctrl && e.key.toLowerCase() === 'c' && selection.length > 0) void itemActions.copyLinks(selection);
    else if (e.key === 'ContextMenu' && last !== undefined) {
      const row = scroller.current?.querySelector(`[data-row-id="${CSS.escape(last)}"]`)?.getBoundingClientRect();
      const box = row ?? scroller.current!.getBoundingClientRect();
      openItemMenu(selection, { x: box.left + MENU_KEY_OFFSET, y: row ? row.bottom : box.top });
    } else return;
    e.preventDefault();
    e.stopPropagation();
  }, [rowHeight, virtualizer]);

  return (
    <div className={compact ? 'table table--compact' : 'table'} role="grid" aria-label={t('Downloads')} aria-multiselectable="true" aria-rowcount={ids.length + 1}
      tabIndex={0} ref={scroller} data-table="downloads" onKeyDown={onKeyDown}
      onPointerDown={(e) => {
        if (!(e.target as Element).closest('[data-row-id], .header')) itemStore.getState().select([], null);
      }}>
      <div className="table__inner" style={{ minWidth }}>
        <TableHeader columns={columns} template={template} widths={widths} sort={sort}
          onSort={(key) => itemStore.getState().setSort(nextSort(itemStore.getState().sort, key))}
          onWidth={(key, width) => uiStore.getState().setWidth(key, width)} />
        {ids.length === 0 ? <EmptyList /> : (
          <RowContext.Provider value={setup}>
            <div className="rows" role="rowgroup" style={{ height: virtualizer.getTotalSize() }}>
              {virtualizer.getVirtualItems().map((row) => (
                <DownloadRow key={row.key} id={ids[row.index]!} index={row.index} start={row.start} height={rowHeight} />
              ))}
            </div>
          </RowContext.Provider>
        )}
      </div>
    </div>
  );
}
