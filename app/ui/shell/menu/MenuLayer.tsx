// The floating menu of the UI store, in its own layer above the page: items, separators, headings,
// check marks, key hints and submenus. Down and Up move through the enabled items and wrap; Enter,
// Space and Right select (Right only opens a submenu); Left closes a submenu; Escape closes the
// innermost level; Tab closes the menu. Selecting an item closes the whole menu, then runs it. A
// press outside, window blur, a resize and scrolling outside close it; a scroll event that finds
// the containers around the opening control where they stood when the menu opened was queued
// before it (the browser sends it at the next frame) and leaves it open.

import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { Icon } from '../../assets/icons/Icon';
import { keyHint, systemLabel } from '../key_hints';
import { pushLayer } from '../layers';
import { uiStore, useUiStore, type MenuEntry, type OpenMenu } from '../stores/ui_store';
import { useOpeningRipple } from '../graphics/opening_ripple';
import { MENU_MIN_WIDTH, placeMenu, stepItem } from './place';

type Item = Extract<MenuEntry, { type: 'item' }>;
type Level = { entries: MenuEntry[]; want: { x: number; y: number }; minWidth: number; parent: number };
type Placed = { x: number; y: number } | null;

const enabledOf = (entries: MenuEntry[]) => entries.map((e) => e.type === 'item' && !e.disabled);

export function MenuLayer() {
  const menu = useUiStore((s) => s.menu);
  if (!menu) return null;
  return <OpenMenuLayer key={menuKey(menu)} menu={menu} />;
}

// A new menu (new entries) starts afresh.
const keys = new WeakMap<OpenMenu, number>();
let nextKey = 1;
function menuKey(menu: OpenMenu): number {
  let key = keys.get(menu);
  if (key === undefined) keys.set(menu, (key = nextKey++));
  return key;
}

function OpenMenuLayer({ menu }: { menu: OpenMenu }) {
  // The open submenus: at each level the index of the item whose submenu is open.
  const [path, setPath] = useState<number[]>([]);
  // The highlighted item of each level (-1: none).
  const [active, setActive] = useState<number[]>([-1]);
  const [placed, setPlaced] = useState<Placed[]>([]);
  const panels = useRef<(HTMLDivElement | null)[]>([]);
  const rootPanel = useRef<HTMLDivElement | null>(null);
  const itemRefs = useRef<Map<string, HTMLButtonElement>>(new Map());
  const state = useRef({ path, active });
  state.current = { path, active };

  const levels: Level[] = [{ entries: menu.entries, want: menu.at, minWidth: Math.max(MENU_MIN_WIDTH, menu.at.minWidth ?? 0), parent: -1 }];
  path.forEach((index, level) => {
    const item = levels[level]!.entries[index] as Item | undefined;
    if (item?.submenu) levels.push({ entries: item.submenu, want: { x: 0, y: 0 }, minWidth: MENU_MIN_WIDTH, parent: index });
  });

  // Place every level once it is drawn: the root at its point, each submenu beside its parent item.
  useLayoutEffect(() => {
    const view = { width: window.innerWidth, height: window.innerHeight };
    const out: Placed[] = [];
    for (let level = 0; level < levels.length; level++) {
      const panel = panels.current[level];
      if (!panel) break;
      const size = { width: panel.offsetWidth, height: panel.offsetHeight };
      if (level === 0) {
        out.push(placeMenu(levels[0]!.want, size, view));
        continue;
      }
      const parentItem = itemRefs.current.get(`${level - 1}:${levels[level]!.parent}`);
      const parentPanel = panels.current[level - 1];
      const parentAt = out[level - 1];
      if (!parentItem || !parentPanel || !parentAt) break;
      const itemTop = parentAt.y + parentItem.offsetTop;
      const right = parentAt.x + parentPanel.offsetWidth;
      out.push(placeMenu({ x: right - 4, y: itemTop - 4 }, size, view, parentAt.x + 4));
    }
    setPlaced((old) => (same(old, out) ? old : out));
  });

  // The ripple plays once the root level stands at its place.
  useOpeningRipple(rootPanel, placed[0] != null, { origin: menu.at.origin, fallback: 'top' });

  const close = () => uiStore.getState().closeMenu();
  const select = (level: number, index: number) => {
    const item = levels[level]?.entries[index];
    if (!item || item.type !== 'item' || item.disabled) return;
    if (item.submenu) {
      openSub(level, index, true);
      return;
    }
    close();
    item.run?.();
  };
  const openSub = (level: number, index: number, focusFirst: boolean) => {
    const item = levels[level]?.entries[index];
    if (!item || item.type !== 'item' || !item.submenu) return;
    setPath([...state.current.path.slice(0, level), index]);
    const first = focusFirst ? stepItem(enabledOf(item.submenu), -1, 1) : -1;
    setActive([...state.current.active.slice(0, level), index, first]);
  };
  const closeSub = () => {
    const { path: p, active: a } = state.current;
    if (p.length === 0) return false;
    setPath(p.slice(0, -1));
    setActive(a.slice(0, p.length));
    return true;
  };

  // The control that had the focus when the menu opened (the one that opened it, when it takes
  // the focus).
  const opener = useRef<Element | null>(document.activeElement);

  // Focus goes back where it was when the menu closes.
  useEffect(() => {
    const returnTo = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    return () => {
      const lost = document.activeElement === null || document.activeElement === document.body;
      if (returnTo?.isConnected && lost) returnTo.focus({ preventScroll: true });
    };
  }, []);

  // Escape comes through the layer stack: the innermost open level closes first.
  useEffect(() => {
    const pop = pushLayer('menu', () => {
      if (!closeSub()) close();
    });
    const inMenu = (target: EventTarget | null) => target instanceof Node && panels.current.some((p) => p?.contains(target));
    const onPointer = (e: PointerEvent) => {
      if (!inMenu(e.target)) close();
    };
    const stood = scrollPositions(opener.current);
    const onScroll = (e: Event) => {
      if (inMenu(e.target)) return;
      const before = e.target ? stood.get(e.target) : undefined;
      if (before === undefined || before !== scrollPosition(e.target!)) close();
    };
    const onWheel = (e: Event) => {
      if (!inMenu(e.target)) close();
    };
    const onKey = (e: KeyboardEvent) => {
      const { path: p, active: a } = state.current;
      const level = p.length;
      const entries = levelEntries(menu.entries, p);
      const at = a[level] ?? -1;
      const handled = () => {
        e.preventDefault();
        e.stopPropagation();
      };
      switch (e.key) {
        case 'ArrowDown':
        case 'ArrowUp': {
          handled();
          const next = stepItem(enabledOf(entries), at, e.key === 'ArrowDown' ? 1 : -1);
          if (next >= 0) setActive([...a.slice(0, level), next]);
          return;
        }
        case 'ArrowRight': {
          handled();
          const item = entries[at];
          if (item?.type === 'item' && item.submenu && !item.disabled) openSubRef.current(level, at, true);
          return;
        }
        case 'ArrowLeft':
          handled();
          if (level > 0) closeSubRef.current();
          return;
        case 'Enter':
        case ' ':
          handled();
          if (at >= 0) selectRef.current(level, at);
          return;
        case 'Tab':
          handled();
          close();
          return;
      }
    };
    window.addEventListener('pointerdown', onPointer, true);
    window.addEventListener('scroll', onScroll, true);
    window.addEventListener('wheel', onWheel, true);
    window.addEventListener('blur', close);
    window.addEventListener('resize', close);
    window.addEventListener('keydown', onKey, true);
    return () => {
      pop();
      window.removeEventListener('pointerdown', onPointer, true);
      window.removeEventListener('scroll', onScroll, true);
      window.removeEventListener('wheel', onWheel, true);
      window.removeEventListener('blur', close);
      window.removeEventListener('resize', close);
      window.removeEventListener('keydown', onKey, true);
    };
  }, [menu]);
  const selectRef = useRef(select);
  selectRef.current = select;
  const openSubRef = useRef(openSub);
  openSubRef.current = openSub;
  const closeSubRef = useRef(closeSub);
  closeSubRef.current = closeSub;

  // The highlighted item holds the focus, so that assistive technology follows it.
  useEffect(() => {
    const level = path.length;
    const at = active[level] ?? -1;
    if (at >= 0) itemRefs.current.get(`${level}:${at}`)?.focus({ preventScroll: true });
    else panels.current[level]?.focus({ preventScroll: true });
  }, [path, active]);

  return (
    <div className="menu-layer">
      {levels.map((lv, level) => {
        const at = placed[level];
        return (
          <div key={level} ref={(el) => {
            panels.current[level] = el;
            if (level === 0) rootPanel.current = el;
          }} role="menu" tabIndex={-1}
            className={level === 0 ? 'menu' : 'menu menu--sub'} data-level={level}
            style={{ left: at?.x ?? lv.want.x, top: at?.y ?? lv.want.y, minWidth: lv.minWidth, visibility: at ? 'visible' : 'hidden' }}
            onContextMenu={(e) => e.preventDefault()}>
            {lv.entries.map((entry, index) => (
              <MenuRow key={index} entry={entry} on={active[level] === index || path[level] === index}
                open={path[level] === index}
                refFor={(el) => {
                  const key = `${level}:${index}`;
                  if (el) itemRefs.current.set(key, el);
                  else itemRefs.current.delete(key);
                }}
                onEnter={() => {
                  if (entry.type !== 'item') return;
                  if (entry.submenu && !entry.disabled) openSub(level, index, false);
                  else {
                    setPath(path.slice(0, level));
                    setActive([...active.slice(0, level), entry.disabled ? -1 : index]);
                  }
                }}
                onSelect={() => select(level, index)} />
            ))}
          </div>
        );
      })}
    </div>
  );
}

function levelEntries(root: MenuEntry[], path: number[]): MenuEntry[] {
  let entries = root;
  for (const index of path) {
    const item = entries[index];
    if (item?.type !== 'item' || !item.submenu) break;
    entries = item.submenu;
  }
  return entries;
}

// Where a scroll event's target stands: the page's for the document, else the element's.
function scrollPosition(target: EventTarget): string | undefined {
  const box = target instanceof Document ? target.scrollingElement : target instanceof Element ? target : null;
  return box ? `${box.scrollLeft},${box.scrollTop}` : undefined;
}

// The scroll positions of the document and of every element around `from`.
function scrollPositions(from: Element | null): Map<EventTarget, string | undefined> {
  const out = new Map<EventTarget, string | undefined>([[document, scrollPosition(document)]]);
  for (let at = from; at; at = at.parentElement) out.set(at, scrollPosition(at));
  return out;
}

const same = (a: Placed[], b: Placed[]) =>
  a.length === b.length && a.every((p, i) => p?.x === b[i]?.x && p?.y === b[i]?.y);

function MenuRow({ entry, on, open, refFor, onEnter, onSelect }: {
  entry: MenuEntry;
  on: boolean;
  open: boolean;
  refFor: (el: HTMLButtonElement | null) => void;
  onEnter: () => void;
  onSelect: () => void;
}) {
  if (entry.type === 'separator') return <div className="menu__separator" role="separator" />;
  if (entry.type === 'heading') return <div className="menu__heading" role="presentation">{entry.label}</div>;
  const checkable = entry.checked !== undefined;
  const classes = ['menu__item'];
  if (entry.danger) classes.push('menu__item--danger');
  if (on) classes.push('menu__item--on');
  return (
    <button ref={refFor} type="button" tabIndex={-1} role={checkable ? 'menuitemcheckbox' : 'menuitem'}
      aria-checked={checkable ? entry.checked : undefined} aria-disabled={entry.disabled || undefined}
      aria-haspopup={entry.submenu ? 'menu' : undefined} aria-expanded={entry.submenu ? open : undefined}
      className={classes.join(' ')} onPointerEnter={onEnter}
      onClick={(e) => {
        e.stopPropagation();
        onSelect();
      }}>
      <span className="menu__lead" aria-hidden="true">
        {checkable ? (entry.checked ? <Icon name="check" size={14} /> : null) : entry.icon ? <Icon name={entry.icon} size={15} /> : null}
      </span>
      <span className="menu__label">{systemLabel(entry.label)}</span>
      {entry.kbd ? <kbd className="menu__kbd">{keyHint(entry.kbd)}</kbd> : null}
      {entry.submenu ? <span className="menu__arrow" aria-hidden="true"><Icon name="chevron-right" size={13} /></span> : null}
    </button>
  );
}
