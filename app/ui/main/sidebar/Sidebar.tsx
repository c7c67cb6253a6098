// The main window's sidebar ("Library"): the brand block with the collapse button, the views with
// their counts (all, unfinished, finished, the categories, the queues with their badges, the
// grabber projects, the trash), the launchers of other views under their headings, the context
// menus, and the foot row with the account, theme and settings buttons. Counts are made in one pass
// whenever the item map changes, so progress ticks render nothing here.

import { Fragment, useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore, type MouseEvent, type ReactNode } from 'react';
import { Icon } from '../../assets/icons/Icon';
import { isSidebarCollapsed, setSidebarCollapsed, subscribeSidebarFold } from '../../shell/appearance/sidebar_fold';
import { openMenu } from '../../shell/menu/open_menu';
import type { Queue } from '../../shell/records/generated';
import { saveSettings } from '../../shell/settings/save_settings';
import type { ListView } from '../../shell/stores/item_data';
import { itemStore, useItemStore } from '../../shell/stores/item_store';
import { uiStore, useUiStore, type MenuEntry, type UiData } from '../../shell/stores/ui_store';
import { categoryIcon, t, translatedName } from '../../texts';
import { AccountButton } from '../account/AccountButton';
import { openGrabberSheet } from '../actions/open_views';
import { LAUNCHER_SECTIONS, type Launcher } from './sidebar_launchers';
import { categoryMenu, grabberProjectMenu, queueMenu, trashMenu } from './sidebar_menus';
import { countsOf, projectFileCount, queueBadge, queueIcon, sameView } from './sidebar_model';
import './sidebar.css';

export const useSidebarCollapsed = (): boolean => useSyncExternalStore(subscribeSidebarFold, isSidebarCollapsed);

function showView(view: ListView) {
  uiStore.getState().setPane('downloads');
  itemStore.getState().setView(view);
}

function menuAt(entries: () => MenuEntry[] | null) {
  return (e: MouseEvent) => {
    e.preventDefault();
    const shown = entries();
    if (shown) openMenu({ x: e.clientX, y: e.clientY }, shown);
  };
}

type SideButtonProps = {
  icon: string;
  label: string;
  // The hover text while expanded; collapsed, the label is tooltip and accessible name.
  hint?: string;
  badge?: ReactNode;
  current: boolean;
  collapsed: boolean;
  run: () => void;
  menu?: () => MenuEntry[] | null;
  data: Record<`data-${string}`, string>;
};

function SideButton({ icon, label, hint, badge, current, collapsed, run, menu, data }: SideButtonProps) {
  return (
    <button type="button" className={`side-item${current ? ' side-item--current' : ''}`} {...data}
      aria-current={current ? 'page' : undefined} aria-label={collapsed ? label : undefined} data-tip={collapsed ? label : hint}
      onClick={run} onContextMenu={menu ? menuAt(menu) : undefined}>
      <Icon name={icon} size={16} className="side-item__icon" />
      <span className="side-item__label">{label}</span>
      {badge !== undefined ? <span className="side-item__count">{badge}</span> : null}
    </button>
  );
}

function LauncherEntry({ launcher, pane, collapsed }: { launcher: Launcher; pane: UiData['pane']; collapsed: boolean }) {
  const { Badge } = launcher;
  return (
    <SideButton icon={launcher.icon} label={t(launcher.label)} hint={launcher.hint === undefined ? undefined : t(launcher.hint)}
      badge={Badge ? <Badge /> : undefined} current={launcher.current?.(pane) ?? false} collapsed={collapsed}
      run={() => launcher.run()} data={{ 'data-entry': launcher.key }} />
  );
}

function Heading({ label, add }: { label: string; add?: { label: string; run: () => void } }) {
  return (
    <div className="sidebar__heading">
      <span>{label}</span>
      {add ? (
        <button type="button" className="sidebar__add" aria-label={add.label} data-tip={add.label} onClick={add.run}>
          <Icon name="plus" size={12} />
        </button>
      ) : null}
    </div>
  );
}

function QueueBadgeView({ queue, count }: { queue: Queue; count: number }) {
  const badge = queueBadge(queue, count);
  if (badge.kind === 'running') {
    return <span className="queue-badge queue-badge--running" data-tip={t('Running')}><span className="live-dot" aria-hidden="true" />{badge.count}</span>;
  }
  if (badge.kind === 'scheduled') return <span className="queue-badge queue-badge--time" data-tip={t('Next scheduled start')}>{badge.time}</span>;
  return <>{badge.count}</>;
}

// The highlight pill under the current entry, moved as that entry changes.
function usePill(list: React.RefObject<HTMLDivElement | null>, key: string) {
  const [box, setBox] = useState<{ top: number; height: number } | null>(null);
  useLayoutEffect(() => {
    const el = list.current?.querySelector<HTMLElement>('.side-item--current');
    setBox(el ? { top: el.offsetTop, height: el.offsetHeight } : null);
  }, [list, key]);
  return box;
}

// The fades at the list's edges while more lies above or below.
function useEdgeFades(list: React.RefObject<HTMLDivElement | null>, key: string) {
  const [fades, setFades] = useState({ top: false, bottom: false });
  useEffect(() => {
    const el = list.current;
    if (!el) return;
    const measure = () => setFades({ top: el.scrollTop > 2, bottom: el.scrollHeight - el.clientHeight - el.scrollTop > 2 });
    measure();
    el.addEventListener('scroll', measure, { passive: true });
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    observer?.observe(el);
    for (const child of el.children) observer?.observe(child);
    return () => {
      el.removeEventListener('scroll', measure);
      observer?.disconnect();
    };
  }, [list, key]);
  return fades;
}

export function Sidebar() {
  const collapsed = useSidebarCollapsed();
  const counts = useItemStore((s) => countsOf(s.items));
  const view = useItemStore((s) => s.view);
  const pane = useUiStore((s) => s.pane);
  const queues = useItemStore((s) => s.queues);
  const categories = useItemStore((s) => s.categories);
  const projects = useItemStore((s) => s.grabberProjects);
  const showCategories = useItemStore((s) => s.settings?.appearance?.showCategories !== false);
  const theme = useItemStore((s) => s.settings?.appearance?.theme ?? 'system');
  const list = useRef<HTMLDivElement>(null);

  // Categories switched off while one is shown: the list shows every download.
  useEffect(() => {
    if (!showCategories && itemStore.getState().view.kind === 'category') itemStore.getState().setView({ kind: 'all' });
  }, [showCategories]);

  const isCurrent = (v: ListView) => pane === 'downloads' && sameView(v, view);
  const listed = `${categories.length}/${queues.length}/${projects.length}`;
  // Collapsing hides the headings, so the entries move up: the pill is placed again.
  const currentKey = `${pane}/${view.kind}/${view.id ?? ''}/${listed}/${showCategories}/${collapsed}`;
  const pill = usePill(list, currentKey);
  const fades = useEdgeFades(list, listed);
  const entry = (v: ListView, icon: string, label: string, badge?: ReactNode, menu?: () => MenuEntry[] | null) => (
    <SideButton key={`${v.kind}/${v.id ?? ''}`} icon={icon} label={label} badge={badge} current={isCurrent(v)} collapsed={collapsed}
      run={() => showView(v)} menu={menu} data={{ 'data-view': `${v.kind}/${v.id ?? ''}` }} />
  );
  const shownTheme = document.documentElement.dataset.theme === 'light' ? 'light' : 'dark';
  const collapseLabel = collapsed ? t('Expand sidebar') : t('Collapse sidebar');

  return (
    <nav className={`sidebar${collapsed ? ' sidebar--collapsed' : ''}`} aria-label={t('Library')} data-region="sidebar">
      <div className="sidebar__brand" data-drag-region="">
        <span className="sidebar__logo" aria-hidden="true">V</span>
        <span className="sidebar__name">
          <strong>Vandu</strong>
          <small>{t('Download manager')}</small>
        </span>
        <button type="button" className="sidebar__collapse" aria-label={collapseLabel} data-tip={collapseLabel}
          onClick={() => setSidebarCollapsed(!collapsed)}>
          <Icon name="chevron-left" size={14} />
        </button>
      </div>
      <div ref={list} className={`sidebar__list${fades.top ? ' sidebar__list--fade-top' : ''}${fades.bottom ? ' sidebar__list--fade-bottom' : ''}`}>
        {pill ? <span className="side-item__pill" aria-hidden="true" style={{ transform: `translateY(${pill.top}px)`, height: pill.height }} /> : null}
        {entry({ kind: 'all' }, 'list', t('All downloads'), counts.all)}
        {entry({ kind: 'status', id: 'unfinished' }, 'status-downloading', t('Unfinished'), counts.unfinished)}
        {entry({ kind: 'status', id: 'finished' }, 'status-completed', t('Finished'), counts.finished)}
        {showCategories ? (
          <>
            <div className="sidebar__sep" aria-hidden="true" />
            <Heading label={t('Categories')} add={{ label: t('New category'), run: () => uiStore.getState().openDialog({ kind: 'category' }) }} />
            {categories.map((c) => entry({ kind: 'category', id: c.id }, categoryIcon(c), translatedName(c.name),
              counts.byCategory[c.id] ?? 0, () => categoryMenu(c.id)))}
          </>
        ) : null}
        <div className="sidebar__sep" aria-hidden="true" />
        <Heading label={t('Queues')} add={{ label: t('New queue'), run: () => uiStore.getState().openSheet({ kind: 'scheduler', queueId: 'new' }) }} />
        {queues.map((q) => entry({ kind: 'queue', id: q.id }, queueIcon(q), translatedName(q.name),
          <QueueBadgeView queue={q} count={counts.byQueue[q.id] ?? 0} />, () => queueMenu(q.id)))}
        {LAUNCHER_SECTIONS.filter((section) => section.entries.length > 0).map((section) => (
          <Fragment key={section.heading}>
            <div className="sidebar__sep" aria-hidden="true" />
            <Heading label={t(section.heading)} />
            {section.entries.map((launcher) => <LauncherEntry key={launcher.key} launcher={launcher} pane={pane} collapsed={collapsed} />)}
          </Fragment>
        ))}
        <div className="sidebar__sep" aria-hidden="true" />
        <Heading label={t('Grabber')} add={{ label: t('New grabber project'), run: () => openGrabberSheet() }} />
        {projects.map((p) => entry({ kind: 'grabber', id: p.id }, 'grabber-project', p.name, projectFileCount(p), () => grabberProjectMenu(p.id)))}
        <div className="sidebar__sep" aria-hidden="true" />
        {entry({ kind: 'trash' }, 'trash', t('Trash'), counts.trash, () => trashMenu(countsOf(itemStore.getState().items).trash))}
      </div>
      <div className="sidebar__foot">
        <AccountButton />
        <button type="button" className="sidebar__foot-button" aria-label={t('Toggle theme')} data-tip={t('Theme: {theme}', { theme })}
          onClick={() => void saveSettings({ appearance: { theme: shownTheme === 'dark' ? 'light' : 'dark' } })}>
          <Icon name={shownTheme === 'dark' ? 'moon' : 'sun'} size={16} />
        </button>
        <button type="button" className="sidebar__foot-button" aria-label={t('Settings')} data-tip={t('Settings')} data-kbd="Ctrl+,"
          onClick={() => uiStore.getState().openSheet({ kind: 'settings' })}>
          <Icon name="settings" size={16} />
        </button>
      </div>
    </nav>
  );
}
