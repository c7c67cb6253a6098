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

// The sort direction's small triangle, drawn rather than typed: the pages' fonts hold no such glyph,
// and looking one up among the system's fonts costs the first layout of the list several
// milliseconds. The box is the line of text it stands in (0.5 em wide, 1.25 em high, the baseline
// 1 em down), the triangle where a text face draws its own.
function SortChevron({ up }: { up: boolean }) {
  return (
    <svg className="header__chevron" aria-hidden="true" viewBox="0 0 500 1250">
      <path d={up ? 'M-22 1005H524L251 457Z' : 'M-22 476H524L251 1024Z'} />
    </svg>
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
                {sorted ? <SortChevron up={sort.direction === 1} /> : null}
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
