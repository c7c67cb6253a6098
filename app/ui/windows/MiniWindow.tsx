// The mini window (route `mini`): the downloads in progress with the total speed, six rows at most;
// the window grows and shrinks with its rows, upward, its bottom edge kept. A click opens Vandu.

import { useLayoutEffect, useRef } from 'react';
import { Icon } from '../assets/icons/Icon';
import { showMain, toggleMini } from '../shell/bridge/commands';
import { WindowFrame } from '../shell/frame/WindowFrame';
import { useItem, useItemList, useItemStore, useProgress } from '../shell/stores/item_store';
import { toastOnError } from '../shell/stores/toast_store';
import { describeStatus, fileExtension, fileIcon, formatEta, formatPercent, formatSpeed, itemProgress, NO_VALUE, t } from '../texts';
import { IsolatedText } from '../shell/IsolatedText';
import { usePagePicture } from '../shell/PagePicture';
import { MINI_ROWS, inProgressIds, keptBottomTop, totalSpeed } from './mini/mini_list';
import { outerPosition, outerSize, scaleFactor, setPosition, setSize } from './window_geometry';
import './mini/mini.css';

const openVandu = () => void toastOnError(showMain());

function Tile({ id }: { id: string }) {
  const item = useItem(id);
  const thumb = (item?.media as { thumbnail?: string | null } | null | undefined)?.thumbnail;
  const picture = usePagePicture(thumb);
  if (!item) return null;
  if (thumb && picture.shown) {
    return <span className="mini-tile mini-tile--thumb"><img src={thumb} alt="" draggable={false} onError={picture.failed} /></span>;
  }
  const { tint } = fileIcon(item);
  return (
    <span className="mini-tile" style={{ ['--tile-tint' as string]: `var(${tint})` }} aria-hidden="true">
      {fileExtension(item.fileName).slice(0, 3) || '•'}
    </span>
  );
}

function MiniRow({ id }: { id: string }) {
  const item = useItem(id);
  const progress = useProgress(id);
  if (!item) return null;
  const status = describeStatus(item, progress);
  const p = itemProgress(item, progress);
  const fraction = (p.pct ?? 0) / 100;
  const speed = progress?.speed ?? 0;
  const second = speed > 0
    ? `${formatSpeed(speed)} · ${t('{time} left', { time: formatEta(progress?.etaSecs) })}`
    : status.label;
  return (
    <button type="button" className="mini-row" data-row={id} data-tip={status.detail} onClick={openVandu}>
      <span className="mini-row__first">
        <Tile id={id} />
        <span className="mini-row__name"><IsolatedText text={item.fileName} /></span>
        <b className="mini-row__pct">{formatPercent(p.pct)}</b>
      </span>
      <span className={`mini-row__bar mini-row__bar--${status.bar}`} role="progressbar" aria-label={t('{name} progress', { name: item.fileName })}
        aria-valuemin={0} aria-valuemax={100} aria-valuenow={Math.round(fraction * 100)}>
        <span style={{ width: `${fraction * 100}%` }} />
      </span>
      <span className="mini-row__second">{second}</span>
    </button>
  );
}

export default function MiniWindow() {
  const ids = useItemList((s) => inProgressIds(s.items, s.progress));
  const speed = useItemStore((s) => totalSpeed(s.progress));
  const rows = ids.slice(0, MINI_ROWS);
  const list = useRef<HTMLDivElement>(null);

  // Whenever the number of rows changes: the wanted height, and the window moved so that its
  // bottom edge stays where it was.
  useLayoutEffect(() => {
    const el = list.current;
    const bar = el?.closest('.window-frame')?.querySelector('.window-frame__bar');
    if (!el) return;
    const style = getComputedStyle(el);
    const want = Math.ceil((bar?.getBoundingClientRect().height ?? 0) + el.scrollHeight
      + parseFloat(style.marginTop || '0') + parseFloat(style.marginBottom || '0') + 2);
    let stale = false;
    void (async () => {
      const [size, at, scale] = await Promise.all([outerSize(), outerPosition(), scaleFactor()]);
      if (stale || !size || Math.abs(Math.round(want * scale) - size.height) < 2) return;
      await setSize({ width: size.width / scale, height: want });
      if (at) await setPosition({ x: at.x, y: keptBottomTop(at.y, size.height, Math.round(want * scale)) });
    })();
    return () => {
      stale = true;
    };
  }, [rows.length]);

  const speedText = formatSpeed(speed);
  const title = (
    <span className="mini-title">
      <Icon name="arrow-down" size={14} />
      <b>{speedText === NO_VALUE ? '0 B/s' : speedText}</b>
      <span className="mini-title__count">· {t('{count} in progress', { count: ids.length })}</span>
    </span>
  );
  return (
    <WindowFrame kind="mini" className="mini" title={title} onClose={() => void toastOnError(toggleMini())}>
      <div className="mini-list" ref={list} data-view="mini">
        {rows.length === 0 ? (
          <button type="button" className="mini-idle" onClick={openVandu}>
            <Icon name="status-completed" size={16} />
            {t('Nothing downloading — open Vandu')}
          </button>
        ) : rows.map((id) => <MiniRow key={id} id={id} />)}
      </div>
    </WindowFrame>
  );
}
