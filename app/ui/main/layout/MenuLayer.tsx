// A plain floating menu for the UI store's open menu, until the shell's menus arrive: items,
// separators, headings, check marks, key hints and one level of submenus. Selecting an item closes
// the menu and then runs it; Escape, a pointer-down outside, blur and a resize close it.

import { useEffect, useRef, useState } from 'react';
import { uiStore, useUiStore, type MenuEntry } from '../../shell/stores/ui_store';

const EDGE = 8;
const MIN_WIDTH = 200;

function MenuList({ entries, x, y, minWidth, sub }: { entries: MenuEntry[]; x: number; y: number; minWidth: number; sub?: boolean }) {
  const box = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState({ x, y });
  const [open, setOpen] = useState<{ index: number; x: number; y: number } | null>(null);
  useEffect(() => {
    const el = box.current;
    if (!el) return;
    const r = el.getBoundingClientRect();
    setPlace({
      x: Math.max(EDGE, Math.min(x, window.innerWidth - EDGE - r.width)),
      y: Math.max(EDGE, Math.min(y, window.innerHeight - EDGE - r.height)),
    });
  }, [x, y]);
  return (
    <div ref={box} className={sub ? 'menu menu--sub' : 'menu'} role="menu" style={{ left: place.x, top: place.y, minWidth }}
      onPointerDown={(e) => e.stopPropagation()}>
      {entries.map((entry, index) => {
        if (entry.type === 'separator') return <div key={index} className="menu__separator" role="separator" />;
        if (entry.type === 'heading') return <div key={index} className="menu__heading">{entry.label}</div>;
        const checkable = entry.checked !== undefined;
        return (
          <button key={index} type="button" role={checkable ? 'menuitemcheckbox' : 'menuitem'} aria-checked={checkable ? entry.checked : undefined}
            disabled={entry.disabled} aria-haspopup={entry.submenu ? 'menu' : undefined}
            className={`menu__item${entry.danger ? ' menu__item--danger' : ''}`}
            onPointerEnter={(e) => {
              if (!entry.submenu) return setOpen(null);
              const r = e.currentTarget.getBoundingClientRect();
              setOpen({ index, x: r.right, y: r.top });
            }}
            onClick={(e) => {
              if (entry.submenu) {
                const r = e.currentTarget.getBoundingClientRect();
                setOpen({ index, x: r.right, y: r.top });
                return;
              }
              uiStore.getState().closeMenu();
              entry.run?.();
            }}>
            <span className="menu__check" aria-hidden="true">{checkable && entry.checked ? '✓' : ''}</span>
            <span className="menu__label">{entry.label}</span>
            {entry.kbd ? <kbd className="menu__kbd">{entry.kbd}</kbd> : null}
            {entry.submenu ? <span className="menu__arrow" aria-hidden="true">›</span> : null}
            {open?.index === index && entry.submenu
              ? <MenuList entries={entry.submenu} x={open.x} y={open.y} minWidth={MIN_WIDTH} sub /> : null}
          </button>
        );
      })}
    </div>
  );
}

export function MenuLayer() {
  const menu = useUiStore((s) => s.menu);
  useEffect(() => {
    if (!menu) return;
    const close = () => uiStore.getState().closeMenu();
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape' || e.key === 'Tab') {
        e.preventDefault();
        e.stopPropagation();
        close();
      }
    };
    window.addEventListener('pointerdown', close);
    window.addEventListener('blur', close);
    window.addEventListener('resize', close);
    window.addEventListener('keydown', onKey, true);
    return () => {
      window.removeEventListener('pointerdown', close);
      window.removeEventListener('blur', close);
      window.removeEventListener('resize', close);
      window.removeEventListener('keydown', onKey, true);
    };
  }, [menu]);
  if (!menu) return null;
  return (
    <div className="menu-layer">
      <MenuList entries={menu.entries} x={menu.at.x} y={menu.at.y} minWidth={Math.max(MIN_WIDTH, menu.at.minWidth ?? 0)} />
    </div>
  );
}
