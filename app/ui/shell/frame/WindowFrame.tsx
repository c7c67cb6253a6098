// The frame of every auxiliary window: shows the native window once its first frames are drawn,
// closes it on Escape when nothing above the page took the key, and (unless bare) draws a title
// bar that drags the window, with the icon, the title, the view's own actions, Minimize (when
// minimizable) and Close.

import { useEffect, useRef, type ReactNode } from 'react';
import { Icon } from '../../assets/icons/Icon';
import { t } from '../../texts';
import { layerOpen } from '../layers';
import { close, dragRegion, installDragRegions, minimize, show } from '../window_controls';
import { showAfterFirstFrames } from './show_once';

export type WindowFrameProps = {
  // The window's kind (`addurl`, `capture`, ...), set on the frame as `data-frame`.
  kind: string;
  title: ReactNode;
  icon?: string;
  // The view's own buttons in the title bar, before Minimize and Close.
  actions?: ReactNode;
  // What Close and Escape do; the window's `close` unless given.
  onClose?: () => void;
  minimizable?: boolean;
  // No title bar: the view draws its own (and marks its drag region itself).
  bare?: boolean;
  className?: string;
  children?: ReactNode;
};

export function WindowFrame({ kind, title, icon, actions, onClose, minimizable = false, bare = false, className, children }: WindowFrameProps) {
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  useEffect(() => {
    installDragRegions();
    return showAfterFirstFrames(() => void show());
  }, []);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || e.defaultPrevented || layerOpen()) return;
      e.preventDefault();
      (closeRef.current ?? close)();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const doClose = () => (closeRef.current ?? close)();
  return (
    <div className={`window-frame${className ? ` ${className}` : ''}`} data-frame={kind}>
      {bare ? null : (
        <header className="window-frame__bar" {...dragRegion}>
          {icon ? <span className="window-frame__icon"><Icon name={icon} size={16} /></span> : null}
          <h1 className="window-frame__title">{title}</h1>
          <div className="window-frame__actions">
            {actions}
            {minimizable ? (
              <button type="button" className="window-button" aria-label={t('Minimize')} data-tip={t('Minimize')} onClick={() => void minimize()}>
                <Icon name="minimize" size={14} />
              </button>
            ) : null}
            <button type="button" className="window-button window-button--close" aria-label={t('Close')} data-tip={t('Close')} onClick={doClose}>
              <Icon name="close" size={14} />
            </button>
          </div>
        </header>
      )}
      <div className="window-frame__body">{children}</div>
    </div>
  );
}
