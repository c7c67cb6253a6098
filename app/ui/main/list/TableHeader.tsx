// The header row of the download list: the selection column, the shown columns with their sort
// chevrons and resize handles, and the actions column.

import { useRef } from 'react';
import type { SortOrder } from '../../shell/stores/item_data';
import { t } from '../../texts';
import { columnOf, columnWidth, draggedWidth, type ColumnKey } from './columns';

type Props = {
  columns: readonly ColumnKey[];
  template: string;
  widths: Readonly<Record<string, number>>;
  sort: SortOrder;
  onSort(key: string): void;
  onWidth(key: ColumnKey, width: number): void;
};

function ResizeHandle({ column, widths, onWidth }: { column: ColumnKey; widths: Props['widths']; onWidth: Props['onWidth'] }) {
  const drag = useRef<{ x: number; width: number } | null>(null);
  return (
    <span className="header__resize" role="separator" aria-orientation="vertical" aria-label={t('Resize {column}', { column: t(columnOf(column).header) })}
      onClick={(e) => e.stopPropagation()}
      onPointerDown={(e) => {
        e.stopPropagation();
        e.preventDefault();
        e.currentTarget.setPointerCapture?.(e.pointerId);
        drag.current = { x: e.clientX, width: columnWidth(columnOf(column), widths) };
      }}
      onPointerMove={(e) => {
        if (!drag.current) return;
        const rtl = document.documentElement.dir === 'rtl';
        onWidth(column, draggedWidth(columnOf(column), drag.current.width, e.clientX - drag.current.x, rtl));
      }}
      onPointerUp={() => (drag.current = null)}
      onPointerCancel={() => (drag.current = null)} />
  );
}

export function TableHeader({ columns, template, widths, sort, onSort, onWidth }: Props) {
  return (
    <div role="row" className="header" aria-rowindex={1} style={{ gridTemplateColumns: template }}>
      <div role="columnheader" className="header__cell header__cell--select" aria-label={t('Selection')} />
      {columns.map((key) => {
        const column = columnOf(key);
        const sorted = column.sortKey !== null && sort.key === column.sortKey;
        return (
          <div key={key} role="columnheader" className={`header__cell header__cell--${column.align}`} data-column={key}
            aria-sort={sorted ? (sort.direction === 1 ? 'ascending' : 'descending') : 'none'}>
            {column.sortKey !== null ? (
              <button type="button" className="header__sort" onClick={() => onSort(column.sortKey!)}>
                <span className="header__text">{t(column.header)}</span>
                {sorted ? <span className="header__chevron" aria-hidden="true">{sort.direction === 1 ? '▴' : '▾'}</span> : null}
              </button>
            ) : (
              <span className="header__label">{t(column.header)}</span>
            )}
            {key !== 'name' ? <ResizeHandle column={key} widths={widths} onWidth={onWidth} /> : null}
          </div>
        );
      })}
      <div role="columnheader" className="header__cell header__cell--actions" aria-label={t('Actions')} />
    </div>
  );
}
